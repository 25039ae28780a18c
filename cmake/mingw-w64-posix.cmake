# Debian's mingw-w64 for 64-bit Windows, with the posix thread model (the
# threading parts of the standard library need it): the toolchain of the
# launcher (cmake/mingw-w64.cmake loads this file) and of the Qt for Windows
# that tools/build-qt-mingw.sh builds, which keeps a copy in its folder. That
# script names its folder by a hash over this file's lines but the comments
# and blank ones: a change of them builds Qt anew.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
