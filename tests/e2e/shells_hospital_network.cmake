# test_hospital_network: a site on a name of its own (kestrin-ward.test) that only the tests'
# proxy on 127.0.0.1:5274 knows, served on 127.0.0.1:5271; a site on 127.0.0.1:5272 that asks for
# HTTP authentication; an HTTPS site on reports.kestrin-ward.test:5273 with a CA made by the test.
e2e_shell(kestrin-e2e-hospital-proxy SITE http://kestrin-ward.test:5271/)
e2e_shell(kestrin-e2e-hospital-401 SITE http://127.0.0.1:5272/)
e2e_shell(kestrin-e2e-hospital-tls SITE https://reports.kestrin-ward.test:5273/)
