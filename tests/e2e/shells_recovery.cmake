# test_recovery: the site on port 5200 (stopped and started by the tests), a TLS site with a
# self-signed certificate on 5201.
e2e_shell(kestrin-e2e-recovery SITE http://127.0.0.1:5200/)
e2e_shell(kestrin-e2e-recovery-tls SITE https://127.0.0.1:5201/)
