# Installing and packaging the launcher.
#
# `cmake --install` lays out the program folder below the install prefix: the
# executable with the shipped data/ tree beside it (the rules of src/app and
# data/, component "program"). That folder is the whole program on Windows,
# where the install also puts the Qt DLLs and plugins beside the executable,
# DOSBox for Windows into data\_dosbox\ (KX_DOSBOX_MINGW_PREFIX, a folder that
# tools/build-dosbox-mingw.sh makes) and the licence texts of all of them
# into licenses\.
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
# For Windows CPack makes a ZIP of the program folder and an NSIS installer
# (both also from a mingw-w64 build on Linux, with Debian's nsis).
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
# Read by CPackLayout.cmake: the commit whose time the packages carry.
set(CPACK_KX_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# Packages of an optimised build carry no symbols.
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$")
  set(CPACK_STRIP_FILES ON)
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)

  # What the program needs of Qt beside the installed executable, so that the
  # program folder (and its ZIP) runs on a machine without Qt: the DLLs, the
  # windows platform plugin and the native style. Qt finds plugins in the
  # program's own folder. A MinGW-built Qt needs the compiler's runtime DLLs,
  # which lie in Qt's bin folder; nothing more is installed from there.
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
  install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
          DESTINATION ${KX_INSTALL_DIR} COMPONENT program)
  install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
          DESTINATION ${KX_INSTALL_DIR}/platforms COMPONENT program)
  install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>
          DESTINATION ${KX_INSTALL_DIR}/styles COMPONENT program)
  if(MINGW)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
      set(kx_runtime_dll ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/${dll})
      if(NOT EXISTS ${kx_runtime_dll})
        message(FATAL_ERROR "${dll} is not in Qt's bin folder ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
      endif()
      install(FILES ${kx_runtime_dll} DESTINATION ${KX_INSTALL_DIR} COMPONENT program)
    endforeach()
  endif()

  # DOSBox and its SDL, where the start script looks for dosbox first; their
  # complete source is a package of its own beside the ZIP and the installer
  # (target kx_dosbox_source_package, into <build folder>/packages).
  set(kx_licenses)
  if(KX_DOSBOX_MINGW_PREFIX)
    if(NOT EXISTS ${KX_DOSBOX_MINGW_PREFIX}/.kx-complete)
      message(FATAL_ERROR "KX_DOSBOX_MINGW_PREFIX=${KX_DOSBOX_MINGW_PREFIX} is no complete DOSBox "
                          "build (tools/build-dosbox-mingw.sh makes one)")
    endif()
    install(FILES ${KX_DOSBOX_MINGW_PREFIX}/dosbox.exe ${KX_DOSBOX_MINGW_PREFIX}/SDL.dll
            DESTINATION ${KX_INSTALL_DIR}/data/_dosbox COMPONENT program)
    file(GLOB kx_licenses ${KX_DOSBOX_MINGW_PREFIX}/licenses/*)
    set(kx_source_package
        ${CMAKE_BINARY_DIR}/packages/${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-dosbox-source.zip)
    add_custom_target(kx_dosbox_source_package
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packages
      COMMAND ${CMAKE_COMMAND} -E tar cf ${kx_source_package} --format=zip source
      WORKING_DIRECTORY ${KX_DOSBOX_MINGW_PREFIX}
      COMMENT "Packing the source of DOSBox and SDL into ${kx_source_package}"
      VERBATIM)
  else()
    message(STATUS "No KX_DOSBOX_MINGW_PREFIX: the Windows packages hold no DOSBox")
  endif()

  # The licences of what the program folder holds, with a note on which is
  # which and where the source of DOSBox is: Qt's and the compiler runtime's
  # from the Debian packages they were built from, DOSBox's and SDL's from
  # their build.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/licenses-README.txt.in
                 ${CMAKE_CURRENT_BINARY_DIR}/packaging/licenses/README.txt @ONLY)
  foreach(kx_licence
          /usr/share/common-licenses/LGPL-3=LGPL-3.txt
          /usr/share/common-licenses/GPL-3=GPL-3.txt
          /usr/share/doc/qt6-base-dev/copyright=Qt-copyright.txt
          /usr/share/doc/gcc-mingw-w64-base/copyright=gcc-runtime-copyright.txt)
    string(REPLACE "=" ";" kx_licence ${kx_licence})
    list(GET kx_licence 0 kx_from)
    list(GET kx_licence 1 kx_to)
    if(EXISTS ${kx_from})
      configure_file(${kx_from} ${CMAKE_CURRENT_BINARY_DIR}/packaging/licenses/${kx_to} COPYONLY)
    else()
      message(WARNING "${kx_from} is missing: ${kx_to} is not shipped")
    endif()
  endforeach()
  install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging/licenses/
          DESTINATION ${KX_INSTALL_DIR}/licenses COMPONENT program)
  if(kx_licenses)
    install(FILES ${kx_licenses} DESTINATION ${KX_INSTALL_DIR}/licenses COMPONENT program)
  endif()

  # The player's read-me at the top of the program folder, in Russian:
  # UTF-8 with a byte-order mark and CR LF line ends, as Notepad on Windows 10
  # reads it, made from the plain text in packaging/windows. Its name is
  # ASCII, as every name in the ZIP: a ZIP tool reads a name without the UTF-8
  # mark in the OEM code page, and README.txt is the name players look for
  # beside a program. The uninstaller removes it with the rest of the program.
  set(kx_readme_in ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kx_readme_in})
  file(READ ${kx_readme_in} kx_readme)
  string(ASCII 239 187 191 kx_byte_order_mark)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/README.txt
       CONTENT "${kx_byte_order_mark}${kx_readme}" @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/README.txt
          DESTINATION ${KX_INSTALL_DIR} COMPONENT program)

  # The launcher's own licence, at the top of the program folder with a name
  # that Windows opens.
  if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${KX_INSTALL_DIR}
            RENAME LICENSE.txt COMPONENT program)
  endif()

  # The shipped DOSBox configurations once more, as the defaults of this
  # version, and the defaults of each earlier version, each in a folder of
  # its own: the installer puts the configurations into data\_dosbox\ through
  # kx-update-configs, which keeps the ones the player changed (a ZIP
  # install updated by hand does it by the same rule, README.txt).
  file(GLOB kx_shipped_configs ${PROJECT_SOURCE_DIR}/data/_dosbox/KX*.conf)
  install(FILES ${kx_shipped_configs} DESTINATION ${KX_INSTALL_DIR}/defaults COMPONENT program)
  set(kx_earlier_versions)
  if(NOT DEFINED KX_EARLIER_DEFAULTS_DIR)
    set(KX_EARLIER_DEFAULTS_DIR ${PROJECT_SOURCE_DIR}/data/earlier)
  endif()
  file(GLOB kx_earlier_dirs LIST_DIRECTORIES true ${KX_EARLIER_DEFAULTS_DIR}/*)
  foreach(kx_dir IN LISTS kx_earlier_dirs)
    if(IS_DIRECTORY ${kx_dir})
      get_filename_component(kx_version ${kx_dir} NAME)
      file(GLOB kx_configs ${kx_dir}/KX*.conf)
      install(FILES ${kx_configs} DESTINATION ${KX_INSTALL_DIR}/defaults/${kx_version} COMPONENT program)
      list(APPEND kx_earlier_versions ${kx_version})
    endif()
  endforeach()

  # The installer: our own NSIS script (packaging/windows), for the current
  # user, into a folder the player can write to. What it does for each
  # configuration, and the folders of the earlier defaults, are written for
  # it into an NSIS header of the build folder.
  set(kx_nsis_header ${CMAKE_CURRENT_BINARY_DIR}/packaging/configs.nsh)
  set(kx_nsh "; Made by cmake/Packaging.cmake from data/_dosbox.\n!macro KX_FOR_EACH_CONFIG MACRO\n")
  foreach(kx_config IN LISTS kx_shipped_configs)
    get_filename_component(kx_name ${kx_config} NAME_WE)
    string(APPEND kx_nsh "  !insertmacro \${MACRO} ${kx_name}\n")
  endforeach()
  string(APPEND kx_nsh "!macroend\n!define KX_EARLIER_DEFAULTS '")
  foreach(kx_version IN LISTS kx_earlier_versions)
    string(APPEND kx_nsh " \"\${PROGRAM_DIR}\\defaults\\${kx_version}\"")
  endforeach()
  string(APPEND kx_nsh "'\n")
  file(CONFIGURE OUTPUT ${kx_nsis_header} CONTENT "${kx_nsh}" @ONLY)
  set(CPACK_KX_NSIS_HEADER ${kx_nsis_header})
  set(CPACK_KX_UPDATE_CONFIGS kx-update-configs.exe)
  set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "KX Launcher")
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "KX Launcher")
  set(CPACK_NSIS_PACKAGE_NAME "KX Launcher")
  set(CPACK_NSIS_DISPLAY_NAME "KX Launcher")
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/src/app/icons/kx-launcher.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/src/app/icons/kx-launcher.ico)
  # The installer refuses the folders the launcher refuses, by the same letters.
  file(READ ${PROJECT_SOURCE_DIR}/src/catalogue/InstallPathCheck.h kx_path_check)
  if(NOT kx_path_check MATCHES "RusLetters =[ \n]*\"([^\"]+)\"")
    message(FATAL_ERROR "No RusLetters in src/catalogue/InstallPathCheck.h")
  endif()
  set(CPACK_KX_RUS_LETTERS ${CMAKE_MATCH_1})
  set(CPACK_KX_PROGRAM_DIR ".")
  set(CPACK_KX_PROGRAM_SUBDIR "")
  set(CPACK_KX_EXECUTABLE kx-launcher.exe)
  if(NOT KX_INSTALL_DIR STREQUAL ".")
    set(CPACK_KX_PROGRAM_DIR "${KX_INSTALL_DIR}")
    string(REPLACE "/" "\\" CPACK_KX_PROGRAM_SUBDIR "\\${KX_INSTALL_DIR}")
    set(CPACK_KX_EXECUTABLE "${KX_INSTALL_DIR}/kx-launcher.exe")
    string(REPLACE "/" "\\" CPACK_KX_EXECUTABLE "${CPACK_KX_EXECUTABLE}")
  endif()

  # The ZIP's top folder (CPackLayout.cmake), and what makes both packages
  # the same bytes at every build (packaging/windows/staging.cmake: the file
  # times; zip.cmake: the ZIP's order).
  set(CPACK_KX_ZIP_FOLDER kx-launcher)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/windows/staging.cmake)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/windows/zip.cmake)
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
  # The face that stands in for "MS Sans Serif" with the same text widths, so
  # the window keeps its layout.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS dosbox)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${kx_maintainer_scripts})
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
