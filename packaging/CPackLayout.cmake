# Read by CPack once for each package it builds (CPACK_PROJECT_CONFIG_FILE,
# set in cmake/Packaging.cmake): which install components go into the package
# and where below its root, and the time every file of it is given.
#   program    the executable: the program folder
#   data       the shipped data/ tree beside it
#   update     kx-update-configs, beside the executable
#   defaults   the shipped configurations as defaults (dosbox/) and those of
#              each earlier version (previous/<version>/)
#   desktop    share/applications/kx-launcher.desktop, the hicolor icons and
#              (Linux) share/metainfo's AppStream metadata
#   command    games/kx-launcher, a link to the executable (.deb only)
#   data_link  data, a link to the players' data in /var/games (.deb only)
#   documents  share/doc/kx-launcher/copyright and changelog.gz, the manual
#              page (.deb only)
#   notes      LICENSE and CHANGELOG.md (.tar.gz only; the Windows packages
#              carry them as LICENSE.txt and CHANGELOG.txt in "program")

set(kx_project "${CPACK_KX_BUILD_DIR};${CPACK_KX_PROJECT}")

# Reproducible packages: CPack gives every file of an archive the time
# SOURCE_DATE_EPOCH says, here the time of the commit that is packaged (a
# time given by the caller wins), so that the same commit gives the same
# bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct
                  WORKING_DIRECTORY ${CPACK_KX_SOURCE_DIR}
                  OUTPUT_VARIABLE kx_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE kx_git_status ERROR_QUIET)
  if(kx_git_status EQUAL 0 AND kx_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${kx_commit_time})
  else()
    message(WARNING "The sources are no git checkout and SOURCE_DATE_EPOCH is not set: "
                    "the package's files carry the time of the build")
  endif()
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${kx_project};program;${CPACK_KX_DEB_PROGRAM_DIR}"
      "${kx_project};update;${CPACK_KX_DEB_PROGRAM_DIR}"
      "${kx_project};data_link;${CPACK_KX_DEB_PROGRAM_DIR}"
      "${kx_project};defaults;${CPACK_KX_DEB_DEFAULTS_DIR}"
      "${kx_project};command;/usr"
      "${kx_project};desktop;/usr"
      "${kx_project};documents;/usr")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  # A program folder to unpack where the user can write, since the launcher
  # writes into data/; the defaults, the menu entry and icons ride along in
  # share/.
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${kx_project};program;/"
      "${kx_project};data;/"
      "${kx_project};update;/"
      "${kx_project};notes;/"
      "${kx_project};defaults;/share/kx-launcher"
      "${kx_project};desktop;/")
else()
  # Windows: the program folder holds kx-update-configs beside the launcher
  # and the defaults in defaults\ (cmake/Packaging.cmake). The ZIP's top
  # folder has no version in its name: a newer ZIP unpacked where the old
  # one was lands on the old folder (packaging/windows/README.txt.in says how
  # to update so). The file's name keeps the version.
  set(kx_top /)
  if(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(kx_top /${CPACK_KX_ZIP_FOLDER})
  endif()
  cmake_path(APPEND kx_top ${CPACK_KX_PROGRAM_DIR} defaults OUTPUT_VARIABLE kx_defaults)
  cmake_path(NORMAL_PATH kx_defaults)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${kx_project};program;${kx_top}"
      "${kx_project};data;${kx_top}"
      "${kx_project};update;${kx_top}"
      "${kx_project};defaults;${kx_defaults}")
endif()
