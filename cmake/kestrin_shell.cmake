# kestrin_add_shell(<target> SITE <frontendDist> [OVERRIDE <merge-patch.json>]
#                   [CONFIG_DIR <dir holding kestrin.json and capabilities/>] [OUTPUT_NAME <name>]
#                   [MAIN <source with main(), for benchmark programs on the framework>]
#                   [ENTRY <object library with main(), for test builds that pass builder options>])
# A shell binary: the process entry, a generated application context for the given site (and
# configuration patch) and the shell library.
function(kestrin_add_shell target)
  cmake_parse_arguments(arg "" "SITE;OVERRIDE;ENTRY;OUTPUT_NAME;CONFIG_DIR;MAIN" "" ${ARGN})
  if(NOT arg_CONFIG_DIR)
    set(arg_CONFIG_DIR ${PROJECT_SOURCE_DIR}/config)
  endif()
  if(arg_ENTRY)
    set(entry $<TARGET_OBJECTS:${arg_ENTRY}>)
  elseif(arg_MAIN)
    set(entry ${arg_MAIN})
  else()
    set(entry ${PROJECT_SOURCE_DIR}/src/main.cpp)
  endif()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}_context.cpp)
  set(gen_args --config ${arg_CONFIG_DIR}/kestrin.json --root ${PROJECT_SOURCE_DIR}
               --frontend-dist "${arg_SITE}" --out ${generated} --depfile ${generated}.d)
  set(gen_deps ${PROJECT_SOURCE_DIR}/tools/gen_context.py ${PROJECT_SOURCE_DIR}/tools/access_resolve.py
               ${PROJECT_SOURCE_DIR}/icons/32x32.png)
  if(arg_OVERRIDE)
    list(APPEND gen_args --override ${arg_OVERRIDE})
    list(APPEND gen_deps ${arg_OVERRIDE})
  endif()
  file(GLOB_RECURSE config_files CONFIGURE_DEPENDS ${arg_CONFIG_DIR}/*.json
       ${PROJECT_SOURCE_DIR}/src/framework/permissions/*.json)
  file(GLOB tool_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/*.py)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/gen_context.py ${gen_args}
    DEPENDS ${gen_deps} ${config_files} ${tool_files}
    DEPFILE ${generated}.d
    COMMENT "Generating the application context of ${target}")
  add_executable(${target} ${entry} ${generated})
  target_link_libraries(${target} PRIVATE kestrin_shell)
  if(arg_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME})
  endif()
endfunction()
