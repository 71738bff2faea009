# Sources of the built-in command groups that need no GTK: argument checks, answers and command
# tables (kestrin_framework takes them in; the group tests build them on their own).
set(KESTRIN_GROUP_PURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/path_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tray_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/args.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/window_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/webview_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/image_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/app_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands/path_commands.cpp
)
