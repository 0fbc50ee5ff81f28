# One interface target carries the flags every Dwellmark target shares.
add_library(dwellmark_warnings INTERFACE)
target_compile_options(dwellmark_warnings INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
# GCC 12 reports -Wrestrict on ordinary std::u16string concatenation once inlined (GCC bug
# 105329, fixed in 13); the report is about libstdc++'s own memcpy, never about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(dwellmark_warnings INTERFACE -Wno-restrict)
endif()
if(DWELLMARK_WERROR)
  target_compile_options(dwellmark_warnings INTERFACE -Werror)
endif()
if(DWELLMARK_SANITIZE)
  target_compile_options(dwellmark_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                      -fno-sanitize-recover=undefined)
  target_link_options(dwellmark_warnings INTERFACE -fsanitize=address,undefined)
endif()
if(DWELLMARK_FUZZ)
  # Coverage for libFuzzer in everything the targets link; the targets add the fuzzer's main.
  target_compile_options(dwellmark_warnings INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(dwellmark_warnings INTERFACE -fsanitize=address,undefined)
endif()
