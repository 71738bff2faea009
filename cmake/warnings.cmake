# The project's one warning set, on every target defined after this file is included (the whole
# project: it is included at the top level before any subdirectory). Third-party headers come in
# as system includes (pkg-config imported targets, the nlohmann-json and GoogleTest packages),
# so their warnings stay out of the report.
include_guard(GLOBAL)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports -Wrestrict inside char_traits.h for std::string's operator+ at -O2, a false
  # positive in the library's own inlined code (GCC bug 105329, fixed in GCC 13).
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
if(KESTRIN_WERROR)
  add_compile_options(-Werror)
endif()
