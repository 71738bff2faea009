# kestrin_add_front(<target> IDENTIFIER <application identifier>
#                   FULL <the full program's path, relative to the front's own folder>
#                   [OUTPUT_NAME <name>] [OUTPUT_DIRECTORY <dir>])
# The light front a launch runs first (src/framework/backends/linux/front): GIO only, it hands
# the launch to a running shell over the session bus or execs the full program.
function(kestrin_add_front target)
  cmake_parse_arguments(arg "" "IDENTIFIER;FULL;OUTPUT_NAME;OUTPUT_DIRECTORY" "" ${ARGN})
  # GApplication's object path: the identifier with its dots as slashes and dashes as underscores.
  string(REPLACE "." "/" object_path "/${arg_IDENTIFIER}")
  string(REPLACE "-" "_" object_path "${object_path}")
  add_executable(${target} ${PROJECT_SOURCE_DIR}/src/framework/backends/linux/front/front.cpp
                 ${PROJECT_SOURCE_DIR}/src/framework/backends/linux/front/direct_activate.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${target} PRIVATE KESTRIN_FRONT_IDENTIFIER="${arg_IDENTIFIER}"
                             KESTRIN_FRONT_OBJECT_PATH="${object_path}" KESTRIN_FRONT_FULL_PROGRAM="${arg_FULL}")
  # No C++ runtime: what the front loads is GIO and what GIO loads, nothing else.
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  target_link_options(${target} PRIVATE LINKER:--as-needed)
  target_link_libraries(${target} PRIVATE PkgConfig::GIO)
  if(arg_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME})
  endif()
  if(arg_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY})
  endif()
endfunction()

# The application identifier a configuration (and its merge patch) gives the shell.
function(kestrin_config_identifier out config_dir override)
  file(READ ${config_dir}/kestrin.json config)
  string(JSON identifier GET "${config}" identifier)
  if(override)
    file(READ ${override} patch)
    string(JSON patched ERROR_VARIABLE missing GET "${patch}" identifier)
    if(NOT missing)
      set(identifier ${patched})
    endif()
  endif()
  set(${out} ${identifier} PARENT_SCOPE)
endfunction()

# kestrin_add_shell(<target> SITE <frontendDist> [OVERRIDE <merge-patch.json>]
#                   [CONFIG_DIR <dir holding kestrin.json and capabilities/>] [OUTPUT_NAME <name>]
#                   [MAIN <source with main(), for benchmark programs on the framework>]
#                   [ENTRY <object library with main(), for test builds that pass builder options>]
#                   [FRONT])
# A shell binary: the process entry, a generated application context for the given site (and
# configuration patch) and the shell library. With FRONT (Linux), <target> is the light front and
# the shell itself is <target>-program, built as lib/<name>/<name> beside the front (what the
# front execs; the same name, so the process keeps its command name).
function(kestrin_add_shell target)
  cmake_parse_arguments(arg "FRONT" "SITE;OVERRIDE;ENTRY;OUTPUT_NAME;CONFIG_DIR;MAIN" "" ${ARGN})
  if(NOT arg_CONFIG_DIR)
    set(arg_CONFIG_DIR ${PROJECT_SOURCE_DIR}/config)
  endif()
  set(name ${target})
  if(arg_OUTPUT_NAME)
    set(name ${arg_OUTPUT_NAME})
  endif()
  set(program ${target})
  if(arg_FRONT AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(program ${target}-program)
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
  add_executable(${program} ${entry} ${generated})
  target_link_libraries(${program} PRIVATE kestrin_shell)
  set_target_properties(${program} PROPERTIES OUTPUT_NAME ${name})
  if(NOT program STREQUAL target)
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/lib/${name})
    kestrin_config_identifier(identifier ${arg_CONFIG_DIR} "${arg_OVERRIDE}")
    kestrin_add_front(${target} IDENTIFIER ${identifier} FULL lib/${name}/${name} OUTPUT_NAME ${name})
    add_dependencies(${target} ${program})
  endif()
endfunction()
