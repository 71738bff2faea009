# test_page_calls: the site on port 5240.
e2e_shell(kestrin-e2e-page-calls SITE http://127.0.0.1:5240/)
