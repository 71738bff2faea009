# A product build (the release preset) builds by default only the shell (its front and its full
# program) and what its package installs: the project's other targets (the headless backend, url-inspect, anything only tests
# or tools use) stay out of `all`. They can still be built by name, and whatever the shell links
# is built for it as ever.
include_guard(GLOBAL)

function(kestrin_build_only_the_product)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    # The package's own targets (its manual page and changelog) are part of the product.
    cmake_path(IS_PREFIX packaging_dir "${dir}" NORMALIZE in_packaging)
    if(in_packaging)
      continue()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(target MATCHES "^kestrin(-program)?$" OR type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL ON)
    endforeach()
  endwhile()
endfunction()
