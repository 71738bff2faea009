# test_site_boundary: the site on port 5183, another origin on 5184.
e2e_shell(kestrin-e2e-boundary SITE http://127.0.0.1:5183/)
