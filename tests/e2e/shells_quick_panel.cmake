# test_quick_panel: port 5185. The shortcut shell grants the main page the global-shortcut
# registration commands, which no page of the product has, so the tests reach the shortcut handler.
e2e_shell(kestrin-e2e-quick SITE http://127.0.0.1:5185/)
e2e_shell(kestrin-e2e-shortcuts SITE http://127.0.0.1:5185/
          OVERRIDE ${configs}/quick_shortcuts.json
          CAPABILITIES ${CMAKE_CURRENT_SOURCE_DIR}/capabilities/test-shortcuts.json)
