# Cross-compiling for 64-bit Windows with Debian's mingw-w64.
#
# The posix thread model is taken where it is installed: std::thread and the
# other threading parts of the standard library need it. The C and C++ runtime
# libraries are linked statically, so the programs run on Windows (and under
# Wine) without extra DLLs next to them.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KX_MINGW_TRIPLET x86_64-w64-mingw32)

find_program(KX_MINGW_CXX NAMES ${KX_MINGW_TRIPLET}-g++-posix ${KX_MINGW_TRIPLET}-g++ REQUIRED)
find_program(KX_MINGW_CC NAMES ${KX_MINGW_TRIPLET}-gcc-posix ${KX_MINGW_TRIPLET}-gcc REQUIRED)
find_program(KX_MINGW_RC NAMES ${KX_MINGW_TRIPLET}-windres REQUIRED)

set(CMAKE_C_COMPILER ${KX_MINGW_CC})
set(CMAKE_CXX_COMPILER ${KX_MINGW_CXX})
set(CMAKE_RC_COMPILER ${KX_MINGW_RC})

set(CMAKE_FIND_ROOT_PATH /usr/${KX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static also takes winpthread from its static library.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
