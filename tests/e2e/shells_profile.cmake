# test_profile: port 5250.
e2e_shell(kestrin-e2e-profile SITE http://127.0.0.1:5250/)
