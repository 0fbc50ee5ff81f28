# One interface target carries the flags every Dwellmark target shares.
add_library(dwellmark_warnings INTERFACE)
target_compile_options(dwellmark_warnings INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
if(DWELLMARK_WERROR)
  target_compile_options(dwellmark_warnings INTERFACE -Werror)
endif()
if(DWELLMARK_SANITIZE)
  target_compile_options(dwellmark_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                      -fno-sanitize-recover=undefined)
  target_link_options(dwellmark_warnings INTERFACE -fsanitize=address,undefined)
endif()
