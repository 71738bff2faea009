# kestrin::group_logic: the parts of the built-in command groups that need no GTK: argument
# checks, answers and command tables (the global-shortcut service's among them), accelerator
# texts, path text operations, menu and tray models. The framework and the group tests link it.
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
  ${CMAKE_CURRENT_LIST_DIR}/commands/shortcut_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/global_shortcut.cpp
)
if(NOT TARGET kestrin_group_logic)
  add_library(kestrin_group_logic STATIC ${KESTRIN_GROUP_PURE_SOURCES})
  add_library(kestrin::group_logic ALIAS kestrin_group_logic)
  target_include_directories(kestrin_group_logic PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(kestrin_group_logic PUBLIC kestrin_base kestrin_url nlohmann_json::nlohmann_json)
endif()
