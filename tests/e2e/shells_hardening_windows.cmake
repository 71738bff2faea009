# test_hardening_windows: port 5230. The shortcut shell grants the main page the global-shortcut
# registration commands (test capability), so a test can register Control+Shift+Space.
e2e_shell(kestrin-e2e-windows SITE http://127.0.0.1:5230/)
e2e_shell(kestrin-e2e-windows-shortcuts SITE http://127.0.0.1:5230/
          OVERRIDE ${configs}/quick_shortcuts.json
          CAPABILITIES ${CMAKE_CURRENT_SOURCE_DIR}/capabilities/test-shortcuts.json)
