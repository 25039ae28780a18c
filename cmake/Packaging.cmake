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
#   .deb     the program folder as /usr/lib/kx-launcher with data/ a link to
#            /var/games/kx-launcher, the players' writable data, which the
#            maintainer scripts make, give to group "games" (group-writable,
#            setgid; players join that group) and fill with the shipped
#            configurations through kx-update-configs; the defaults in
#            /usr/share/kx-launcher, the command /usr/games/kx-launcher, the
#            desktop entry, the icons, the AppStream metadata, the manual
#            page, the copyright and the changelog below /usr/share.
#   .tar.gz  the program folder itself, to unpack where the user can write,
#            with kx-update-configs, the licence and the changelog beside the
#            launcher, and the defaults, the desktop entry and the icons in
#            share/.
# Both are reproducible: CPack takes every file's time from
# SOURCE_DATE_EPOCH, which packaging/CPackLayout.cmake sets to the commit's
# time, and the documents are compressed without names or times.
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
  # Its update section names the command that brings a ZIP install's
  # configurations over by the installer's rule.
  file(GLOB kx_earlier_versions LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/packaging/previous
       ${PROJECT_SOURCE_DIR}/packaging/previous/*)
  list(FILTER kx_earlier_versions INCLUDE REGEX "^[0-9.]+$")
  list(SORT kx_earlier_versions)
  set(KX_UPDATE_COMMAND "kx-update-configs.exe data\\_dosbox defaults\\dosbox")
  foreach(kx_version IN LISTS kx_earlier_versions)
    string(APPEND KX_UPDATE_COMMAND " defaults\\previous\\${kx_version}")
  endforeach()
  set(kx_readme_in ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kx_readme_in})
  file(READ ${kx_readme_in} kx_readme)
  string(ASCII 239 187 191 kx_byte_order_mark)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/README.txt
       CONTENT "${kx_byte_order_mark}${kx_readme}" @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/README.txt
          DESTINATION ${KX_INSTALL_DIR} COMPONENT program)

  # The launcher's own licence and the changelog at the top of the program
  # folder, with names Windows opens: the licence as it is, the changelog
  # made readable for Notepad (UTF-8 with a byte-order mark, CR LF) as
  # README.txt above.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${KX_INSTALL_DIR}
          RENAME LICENSE.txt COMPONENT program)
  set(kx_changelog_in ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kx_changelog_in})
  file(READ ${kx_changelog_in} kx_changelog)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/CHANGELOG.txt
       CONTENT "${kx_byte_order_mark}${kx_changelog}" @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/CHANGELOG.txt
          DESTINATION ${KX_INSTALL_DIR} COMPONENT program)

  # The installer: our own NSIS script (packaging/windows), for the current
  # user, into a folder the player can write to. The program folder holds
  # kx-update-configs and the defaults (src/update: defaults\dosbox\ this
  # version's configurations, defaults\previous\<version>\ each earlier
  # one's), by which the installer puts the configurations into
  # data\_dosbox\ (packaging/windows/staging.cmake). Which configurations
  # there are, and the earlier versions, are written for it into an NSIS
  # header of the build folder.
  file(GLOB kx_shipped_configs ${PROJECT_SOURCE_DIR}/data/_dosbox/KX*.conf)
  set(kx_nsis_header ${CMAKE_CURRENT_BINARY_DIR}/packaging/configs.nsh)
  set(kx_nsh "# Made by cmake/Packaging.cmake from data/_dosbox and packaging/previous.\n"
             "!macro KX_FOR_EACH_CONFIG MACRO\n")
  string(JOIN "" kx_nsh ${kx_nsh})
  foreach(kx_config IN LISTS kx_shipped_configs)
    get_filename_component(kx_name ${kx_config} NAME_WE)
    string(APPEND kx_nsh "  !insertmacro \${MACRO} ${kx_name}\n")
  endforeach()
  string(APPEND kx_nsh "!macroend\n!define KX_EARLIER_DEFAULTS '")
  foreach(kx_version IN LISTS kx_earlier_versions)
    string(APPEND kx_nsh " \"\${PROGRAM_DIR}\\defaults\\previous\\${kx_version}\"")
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

  # The .deb follows the file system hierarchy: the program folder (the
  # launcher, kx-update-configs and data/) in /usr/lib/kx-launcher, data/ being
  # a link to the players' writable data in /var/games/kx-launcher, which the
  # maintainer scripts make and fill; the shipped configurations as defaults
  # in /usr/share/kx-launcher. The launcher finds its folder through
  # /proc/self/exe, which resolves the command's link, and data/ beside it.
  set(CPACK_KX_DEB_PROGRAM_DIR /usr/lib/kx-launcher)
  set(KX_DEB_DATA_DIR /var/games/kx-launcher)
  set(KX_DEB_DEFAULTS_DIR /usr/share/kx-launcher)
  set(CPACK_KX_DEB_DEFAULTS_DIR ${KX_DEB_DEFAULTS_DIR})
  cmake_path(APPEND CPACK_KX_DEB_PROGRAM_DIR ${KX_INSTALL_DIR} OUTPUT_VARIABLE KX_DEB_PROGRAM_DIR)
  cmake_path(NORMAL_PATH KX_DEB_PROGRAM_DIR)
  string(REGEX REPLACE "/$" "" KX_DEB_PROGRAM_DIR "${KX_DEB_PROGRAM_DIR}")
  set(kx_packaging ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  file(MAKE_DIRECTORY ${kx_packaging})

  # Desktop integration: the menu entry, the icons in the sizes drawn and the
  # AppStream metadata of software centres, its releases from CHANGELOG.md.
  set(KX_APPSTREAM_ID org.example.kx_launcher)
  install(FILES ${PROJECT_SOURCE_DIR}/src/app/kx-launcher.desktop
          DESTINATION share/applications
          COMPONENT desktop EXCLUDE_FROM_ALL)
  foreach(size 16 32 48 64 256)
    install(FILES ${PROJECT_SOURCE_DIR}/src/app/icons/kx-launcher-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps
            RENAME kx-launcher.png
            COMPONENT desktop EXCLUDE_FROM_ALL)
  endforeach()
  set(kx_changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  set(kx_metainfo ${kx_packaging}/${KX_APPSTREAM_ID}.metainfo.xml)
  add_custom_command(
    OUTPUT ${kx_metainfo}
    COMMAND ${CMAKE_COMMAND} -DIN=${kx_changelog} -DOUT=${kx_metainfo} -DFORMAT=appstream
            -DTEMPLATE=${PROJECT_SOURCE_DIR}/packaging/kx-launcher.metainfo.xml.in
            -DKX_APPSTREAM_ID=${KX_APPSTREAM_ID} -DKX_GAMES_HOST=${KX_GAMES_HOST}
            -P ${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake
    DEPENDS ${kx_changelog} ${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake
            ${PROJECT_SOURCE_DIR}/packaging/kx-launcher.metainfo.xml.in
    COMMENT "AppStream metadata from CHANGELOG.md"
    VERBATIM)
  install(FILES ${kx_metainfo} DESTINATION share/metainfo COMPONENT desktop EXCLUDE_FROM_ALL)

  # The .deb's documents: the DEP-5 copyright, the Debian changelog made from
  # CHANGELOG.md, the manual page; compressed without a name or a time
  # (gzip -n), so that the same sources give the same bytes.
  set(kx_debian_changelog ${kx_packaging}/changelog)
  set(kx_manual ${kx_packaging}/kx-launcher.6)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/kx-launcher.6 ${kx_manual} @ONLY)
  add_custom_command(
    OUTPUT ${kx_debian_changelog}.gz ${kx_manual}.gz
    COMMAND ${CMAKE_COMMAND} -DIN=${kx_changelog} -DOUT=${kx_debian_changelog} -DFORMAT=debian
            -DPACKAGE=${CPACK_PACKAGE_NAME} -DMAINTAINER=${CPACK_PACKAGE_CONTACT}
            -P ${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake
    COMMAND gzip -9nf ${kx_debian_changelog}
    COMMAND gzip -9nkf ${kx_manual}
    DEPENDS ${kx_changelog} ${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake ${kx_manual}
    COMMENT "The .deb's changelog from CHANGELOG.md, and its manual page"
    VERBATIM)
  add_custom_target(kx_package_documents ALL DEPENDS ${kx_debian_changelog}.gz ${kx_manual}.gz
                                                    ${kx_metainfo})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${kx_debian_changelog}.gz
          DESTINATION share/doc/${CPACK_PACKAGE_NAME} COMPONENT documents EXCLUDE_FROM_ALL)
  install(FILES ${kx_manual}.gz DESTINATION share/man/man6 COMPONENT documents EXCLUDE_FROM_ALL)
  # The .tar.gz's top folder holds the licence and the changelog as they are.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${kx_changelog} DESTINATION .
          COMPONENT notes EXCLUDE_FROM_ALL)

  # The command for the .deb, /usr/games/kx-launcher (games have their
  # commands there), a link to the executable: relative within /usr. The
  # program folder's data/, a link to the players' data: absolute, from one
  # top-level folder into another.
  file(RELATIVE_PATH kx_command_target /usr/games ${KX_DEB_PROGRAM_DIR}/kx-launcher)
  file(CREATE_LINK ${kx_command_target} ${kx_packaging}/kx-launcher SYMBOLIC)
  install(FILES ${kx_packaging}/kx-launcher DESTINATION games COMPONENT command EXCLUDE_FROM_ALL)
  file(CREATE_LINK ${KX_DEB_DATA_DIR} ${kx_packaging}/data SYMBOLIC)
  install(FILES ${kx_packaging}/data DESTINATION ${KX_INSTALL_DIR} COMPONENT data_link
          EXCLUDE_FROM_ALL)

  # The maintainer scripts: preinst moves 0.1's data out of /opt, postinst
  # makes the data folder, updates its configurations and gives it to group
  # "games", postrm tidies up on purge.
  set(kx_maintainer_scripts)
  foreach(script preinst postinst postrm)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/${script}.in ${kx_packaging}/${script}
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                   GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    list(APPEND kx_maintainer_scripts ${kx_packaging}/${script})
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
  # The .tar.gz in the order of its names (packaging/SortedArchive.cmake).
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/SortedArchive.cmake)
endif()

include(CPack)
