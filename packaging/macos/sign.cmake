# Apple platforms only: makes `kestrin` an application bundle with Info.plist and icon.icns, and
# signs it ad hoc under the hardened runtime with the one entitlement the site's dictation needs
# (audio input). Included by packaging/CMakeLists.txt, which sets the KESTRIN_* identity and
# kestrin_config from config/kestrin.json.
string(JSON kestrin_signing_identity GET "${kestrin_config}" bundle macOS signingIdentity)
string(JSON kestrin_hardened_runtime GET "${kestrin_config}" bundle macOS hardenedRuntime)
string(JSON kestrin_entitlements GET "${kestrin_config}" bundle macOS entitlements)
set(kestrin_entitlements "${kestrin_repo}/${kestrin_entitlements}")

set(KESTRIN_EXECUTABLE kestrin)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Info.plist.in ${CMAKE_CURRENT_BINARY_DIR}/Info.plist @ONLY)

set(kestrin_icns "${kestrin_repo}/icons/icon.icns")
target_sources(kestrin PRIVATE "${kestrin_icns}")
set_source_files_properties("${kestrin_icns}" TARGET_DIRECTORY kestrin
                            PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
set_target_properties(kestrin PROPERTIES
  MACOSX_BUNDLE TRUE
  MACOSX_BUNDLE_INFO_PLIST ${CMAKE_CURRENT_BINARY_DIR}/Info.plist)

set(kestrin_runtime_option)
if(kestrin_hardened_runtime)
  set(kestrin_runtime_option --options runtime)
endif()

# A step of its own after the link (a POST_BUILD command must live beside the target's
# definition); it signs again whenever the binary or the entitlements change.
set(kestrin_signed_stamp ${CMAKE_CURRENT_BINARY_DIR}/kestrin.signed)
add_custom_command(
  OUTPUT ${kestrin_signed_stamp}
  COMMAND codesign --force ${kestrin_runtime_option}
          --entitlements ${kestrin_entitlements}
          --identifier ${KESTRIN_IDENTIFIER}
          --sign ${kestrin_signing_identity}
          $<TARGET_BUNDLE_DIR:kestrin>
  COMMAND ${CMAKE_COMMAND} -E touch ${kestrin_signed_stamp}
  DEPENDS kestrin ${kestrin_entitlements} ${CMAKE_CURRENT_BINARY_DIR}/Info.plist
  COMMENT "Signing kestrin.app ad hoc with the hardened runtime"
  VERBATIM)
add_custom_target(kestrin_signature ALL DEPENDS ${kestrin_signed_stamp})

install(TARGETS kestrin BUNDLE DESTINATION .)
