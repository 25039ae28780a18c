# Installing and packaging the launcher.
#
# `cmake --install` lays out the program folder below the install prefix: the
# executable with the shipped data/ tree beside it (the rules of src/app and
# data/, component "program"). That folder is the whole program on Windows,
# where the install also runs Qt's windeployqt to put the Qt DLLs beside the
# executable; DOSBox is added to data\_dosbox\ by the user (README).
#
# On Linux CPack builds two packages from the same rules:
#   .deb     the program folder as /opt/kx-launcher, the command
#            /usr/bin/kx-launcher (a link to the executable: the launcher finds
#            its folder through /proc/self/exe, which resolves links), the
#            desktop entry and the icons below /usr/share. The launcher writes
#            into its data/ tree, so the package's postinst hands data/ to
#            group "games" (group-writable, setgid); players join that group.
#   .tar.gz  the program folder itself, to unpack where the user can write,
#            with the desktop entry and the icons in share/ beside it.
# On Windows CPack zips the program folder.
#
# The layout of each package is chosen by packaging/CPackLayout.cmake, which
# CPack reads for each generator: it says which install components go where.
# A build without the windows (KX_BUILD_UI=OFF) has no program to package.

if(NOT TARGET kx-launcher)
  return()
endif()

set(CPACK_PACKAGE_NAME "kx-launcher")
set(CPACK_PACKAGE_VENDOR "KX Launcher team")
set(CPACK_PACKAGE_CONTACT "KX Launcher team <kx-launcher@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Launcher for six DOS adventure games run in DOSBox")
set(CPACK_PACKAGE_DESCRIPTION
    "One window with a row per game: play a game present in its folder, copy it in\n"
    "from another folder of this computer, or open the games web site.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/CPackLayout.cmake)
# Read by CPackLayout.cmake: the build folder whose install rules are packaged.
set(CPACK_KX_BUILD_DIR ${CMAKE_BINARY_DIR})
set(CPACK_KX_PROJECT ${PROJECT_NAME})
# Packages of an optimised build carry no symbols.
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$")
  set(CPACK_STRIP_FILES ON)
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)

  # Qt's DLLs and plugins beside the installed executable, put there by Qt's
  # own windeployqt, so that the installed folder (and its ZIP) runs on a
  # machine without Qt. Without windeployqt the README's manual step does it.
  find_package(Qt6 REQUIRED COMPONENTS Core)
  find_program(KX_WINDEPLOYQT windeployqt HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}
               DOC "Qt's windeployqt, run on the installed launcher")
  if(KX_WINDEPLOYQT)
    install(CODE "execute_process(
        COMMAND \"${KX_WINDEPLOYQT}\" --no-translations --no-system-d3d-compiler --no-opengl-sw
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KX_INSTALL_DIR}/$<TARGET_FILE_NAME:kx-launcher>\"
        COMMAND_ERROR_IS_FATAL ANY)"
      COMPONENT program)
  else()
    message(STATUS "windeployqt not found: run it on the installed kx-launcher.exe (README)")
  endif()
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB TGZ)

  # The program folder of the .deb, and the executable in it.
  set(CPACK_KX_DEB_PROGRAM_DIR /opt/kx-launcher)
  cmake_path(APPEND CPACK_KX_DEB_PROGRAM_DIR ${KX_INSTALL_DIR} kx-launcher OUTPUT_VARIABLE kx_deb_executable)
  cmake_path(NORMAL_PATH kx_deb_executable)
  cmake_path(APPEND CPACK_KX_DEB_PROGRAM_DIR ${KX_INSTALL_DIR} data OUTPUT_VARIABLE KX_DEB_DATA_DIR)
  cmake_path(NORMAL_PATH KX_DEB_DATA_DIR)

  # Desktop integration: the menu entry and the icons in the sizes drawn.
  install(FILES ${PROJECT_SOURCE_DIR}/src/app/kx-launcher.desktop
          DESTINATION share/applications
          COMPONENT desktop EXCLUDE_FROM_ALL)
  foreach(size 16 32 48 64 256)
    install(FILES ${PROJECT_SOURCE_DIR}/src/app/icons/kx-launcher-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps
            RENAME kx-launcher.png
            COMPONENT desktop EXCLUDE_FROM_ALL)
  endforeach()

  # The command on PATH for the .deb: a link to the executable in /opt. The
  # link is absolute, as links from one top-level folder into another are.
  set(kx_command_link ${CMAKE_CURRENT_BINARY_DIR}/packaging/kx-launcher)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  file(CREATE_LINK ${kx_deb_executable} ${kx_command_link} SYMBOLIC)
  install(FILES ${kx_command_link} DESTINATION bin COMPONENT command EXCLUDE_FROM_ALL)

  # The maintainer scripts: postinst makes data/ writable for group "games",
  # postrm tidies up on purge.
  set(KX_DEB_PROGRAM_DIR ${CPACK_KX_DEB_PROGRAM_DIR})
  set(kx_maintainer_scripts)
  foreach(script postinst postrm)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/${script}.in
                   ${CMAKE_CURRENT_BINARY_DIR}/packaging/${script}
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                   GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    list(APPEND kx_maintainer_scripts ${CMAKE_CURRENT_BINARY_DIR}/packaging/${script})
  endforeach()

  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The shared libraries the executable links (Qt, the C++ runtime) give the
  # dependencies; Qt's X11 platform plugin comes with libqt6gui6.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS dosbox)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${kx_maintainer_scripts})
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
