# The recovery logic that needs no GTK: the retry back-off, the crash count and the text of the
# shell's own page. kestrin_framework takes them in; the recovery tests build them on their own.
set(KESTRIN_RECOVERY_PURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/recovery_schedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recovery_page.cpp
)
