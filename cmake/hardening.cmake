# The distribution's hardening for release builds: the flags Debian's dpkg-buildflags gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all (format checks, _FORTIFY_SOURCE, the strong stack
# protector, PIE, full RELRO with immediate binding), plus stack-clash and control-flow
# protection, which newer dpkg adds and Debian's hardening-check asks for.
# Only the Release configuration: the dev, sanitizer and fuzzing builds keep their own flags.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(kestrin_hardening_compile -Wformat -Werror=format-security -fstack-protector-strong
    -D_FORTIFY_SOURCE=2)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "kestrin_has${flag}" var)
  check_cxx_compiler_flag(${flag} ${var})
  if(${var})
    list(APPEND kestrin_hardening_compile ${flag})
  endif()
endforeach()

add_compile_options("$<$<CONFIG:Release>:${kestrin_hardening_compile}>")
add_link_options("$<$<CONFIG:Release>:LINKER:-z,relro;LINKER:-z,now>")
