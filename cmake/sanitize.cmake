# AddressSanitizer and UndefinedBehaviorSanitizer (KESTRIN_SANITIZE=ON) on every target defined
# after this file is included: the whole project when the top level includes it, or the URL
# library's own directory when that is built without the rest. Undefined behaviour stops the
# program (no recovery), so it fails the test that ran into it instead of only printing.
include_guard(GLOBAL)

option(KESTRIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KESTRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
