# test_client_certificates: an HTTPS site of the tests' own on a name of its own, port 5260,
# that requires a client certificate (the name is bound to 127.0.0.1 in the shell's private
# mount namespace).
e2e_shell(kestrin-e2e-client-certificates SITE https://clinic.kestrin.test:5260/)
