# test_access: the site on port 5187, another origin on 5188.
e2e_shell(kestrin-e2e-access SITE http://127.0.0.1:5187/)
# test_sign_in: the site on port 5189.
e2e_shell(kestrin-e2e-sign-in SITE http://127.0.0.1:5189/)
