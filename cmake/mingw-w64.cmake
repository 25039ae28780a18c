# Cross-compiling for 64-bit Windows with Debian's mingw-w64, posix thread
# model (mingw-w64-posix.cmake, which Qt for Windows is built with too).
#
# With KX_QT_MINGW_PREFIX (a cache variable, or the environment variable of that
# name) naming a Qt for Windows built by tools/build-qt-mingw.sh, Qt's own
# toolchain file is loaded too, so that find_package(Qt6) finds that Qt and
# Debian's host tools (moc, rcc, uic). The programs then use the C and C++
# runtime DLLs that Qt's DLLs need anyway, and which lie in Qt's bin folder.
# Without Qt, the runtime libraries are linked statically, so the programs run
# on Windows (and under Wine) without extra DLLs next to them.

include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-posix.cmake")

if(NOT KX_QT_MINGW_PREFIX AND DEFINED ENV{KX_QT_MINGW_PREFIX})
  set(KX_QT_MINGW_PREFIX "$ENV{KX_QT_MINGW_PREFIX}")
endif()
# try_compile projects load this file again and need the same choice.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KX_QT_MINGW_PREFIX)

# The same source gives the same programs: no link time in the PE header of
# an executable or DLL (ld puts one there by default), and no path of the
# source or build folder in a binary (__FILE__ in an assertion's message).
set(KX_MINGW_REPRODUCIBLE_LINK "-Wl,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${KX_MINGW_REPRODUCIBLE_LINK}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${KX_MINGW_REPRODUCIBLE_LINK}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${KX_MINGW_REPRODUCIBLE_LINK}")
get_filename_component(kx_source_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=${kx_source_root}/=")
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${kx_source_root}/=")

if(KX_QT_MINGW_PREFIX)
  if(NOT EXISTS "${KX_QT_MINGW_PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake")
    message(FATAL_ERROR "KX_QT_MINGW_PREFIX=${KX_QT_MINGW_PREFIX} holds no Qt 6 for Windows "
                        "(tools/build-qt-mingw.sh builds one)")
  endif()
  # The toolchain Qt was built with lies in its folder, wherever that is.
  set(QT_CHAINLOAD_TOOLCHAIN_FILE "${KX_QT_MINGW_PREFIX}/mingw-w64-posix.cmake")
  include("${KX_QT_MINGW_PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake")
else()
  # -static also takes winpthread from its static library.
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -static -static-libgcc -static-libstdc++")
endif()
