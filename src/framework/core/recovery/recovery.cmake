# kestrin::recovery_logic: the recovery of a window's page, with no platform in it: the retry
# back-off, the crash count, the text of the shell's own page and the per-view state machine.
# The framework and the recovery tests link it.
set(KESTRIN_RECOVERY_PURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/schedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_recovery.cpp
)
if(NOT TARGET kestrin_recovery_logic)
  add_library(kestrin_recovery_logic STATIC ${KESTRIN_RECOVERY_PURE_SOURCES})
  add_library(kestrin::recovery_logic ALIAS kestrin_recovery_logic)
  target_include_directories(kestrin_recovery_logic PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../../..)
endif()
