# test_menu_tray: the site on port 5220.
e2e_shell(kestrin-e2e-menu-tray SITE http://127.0.0.1:5220/)
