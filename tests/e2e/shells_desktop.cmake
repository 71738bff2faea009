# test_desktop: the site on port 5210, the main window on its desktop/ page.
e2e_shell(kestrin-e2e-desktop SITE http://127.0.0.1:5210/desktop/)
# A file manager's drag, for the drop test: a GTK 3 program whichever backend the shell is on.
if(NOT TARGET PkgConfig::GTK)
  pkg_check_modules(GTK REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0)
endif()
add_executable(kestrin-e2e-drag-source drag_source.c)
target_link_libraries(kestrin-e2e-drag-source PRIVATE PkgConfig::GTK)
