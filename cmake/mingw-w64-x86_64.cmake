# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers. The posix thread model is
# the one that has std::thread and std::mutex (GoogleTest needs them); the win32 model has not.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DWELLMARK_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${DWELLMARK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DWELLMARK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DWELLMARK_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${DWELLMARK_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${DWELLMARK_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the target's own root and the prefixes given in
# CMAKE_PREFIX_PATH (PCRE2, GoogleTest, Qt), never from the build machine's /usr; programs may
# come from anywhere. pkg-config likewise reads only the target's and those prefixes' files.
set(CMAKE_FIND_ROOT_PATH /usr/${DWELLMARK_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(ENV{PKG_CONFIG_LIBDIR} /usr/${DWELLMARK_MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Where the compiler's own runtime DLLs live (libstdc++, libgcc, winpthread): programs run under
# Wine or shipped in the program folder need them beside them or on WINEPATH.
set(DWELLMARK_MINGW_RUNTIME_DIRS /usr/lib/gcc/${DWELLMARK_MINGW_TRIPLE}/12-posix
                                 /usr/${DWELLMARK_MINGW_TRIPLE}/lib)
