# test_drawing: port 5260. test_accessibility: port 5270.
e2e_shell(kestrin-e2e-drawing SITE http://127.0.0.1:5260/)
e2e_shell(kestrin-e2e-a11y SITE http://127.0.0.1:5270/)
