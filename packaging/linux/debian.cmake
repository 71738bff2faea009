# What a Debian system expects beside the program: the manual page, the copyright and changelog
# files, the AppStream listing and the scalable icon. Included from packaging/CMakeLists.txt
# after the identity has been read from the configuration.
set(linux_dir ${CMAKE_CURRENT_SOURCE_DIR}/linux)
set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/linux)
find_program(KESTRIN_GZIP gzip REQUIRED)

# The listing's release entry gives the date the manual page carries; it must be this version's.
set(metainfo ${linux_dir}/${KESTRIN_IDENTIFIER}.metainfo.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${metainfo})
file(READ ${metainfo} metainfo_text)
if(NOT metainfo_text MATCHES "<release version=\"([^\"]*)\" date=\"([0-9-]+)\"")
  message(FATAL_ERROR "${metainfo} names no release with a date")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL KESTRIN_VERSION)
  message(FATAL_ERROR "${metainfo}: the latest release is ${CMAKE_MATCH_1}, the configuration's version ${KESTRIN_VERSION}")
endif()
set(KESTRIN_RELEASE_DATE ${CMAKE_MATCH_2})

# The manual page describes this build: its site address and its Fn-role key.
configure_file(${linux_dir}/kestrin.1.in ${out_dir}/kestrin.1 @ONLY)
configure_file(${linux_dir}/changelog ${out_dir}/changelog COPYONLY)
# Compressed as Debian's tools do it: best compression, no name or time stamp inside.
set(compressed)
foreach(name kestrin.1 changelog)
  add_custom_command(OUTPUT ${out_dir}/${name}.gz
                     COMMAND ${KESTRIN_GZIP} -9nkf ${out_dir}/${name}
                     DEPENDS ${out_dir}/${name}
                     VERBATIM)
  list(APPEND compressed ${out_dir}/${name}.gz)
endforeach()
add_custom_target(kestrin_package_docs ALL DEPENDS ${compressed})

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${KESTRIN_PACKAGE_NAME})
install(FILES ${out_dir}/kestrin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${linux_dir}/copyright ${out_dir}/changelog.gz DESTINATION ${doc_dir})
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${kestrin_repo}/icons/kestrin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${KESTRIN_IDENTIFIER}.svg)
# Lintian's tags that the package accepts, each with its reason, where lintian looks for them.
if(EXISTS ${linux_dir}/lintian-overrides)
  install(FILES ${linux_dir}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME ${KESTRIN_PACKAGE_NAME})
endif()
