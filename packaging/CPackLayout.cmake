# Read by CPack once for each package it builds (CPACK_PROJECT_CONFIG_FILE,
# set in cmake/Packaging.cmake): which install components go into the package
# and where below its root.
#   program  the executable with data/ beside it: the program folder
#   desktop  share/applications/kx-launcher.desktop and the hicolor icons
#   command  bin/kx-launcher, a link to the executable in /opt (.deb only)

set(kx_project "${CPACK_KX_BUILD_DIR};${CPACK_KX_PROJECT}")

# The packages of one commit are the same bytes at every build: the times in
# them (file times in the archives, the PE header that strip writes during the
# install below) are the commit's time, unless the caller names one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_KX_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE kx_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE kx_git_status ERROR_QUIET)
  if(kx_git_status EQUAL 0 AND kx_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${kx_commit_time}")
  else()
    message(WARNING "${CPACK_KX_SOURCE_DIR} is no git clone and SOURCE_DATE_EPOCH is not set: "
                    "the packages carry the time they were made")
  endif()
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${kx_project};program;${CPACK_KX_DEB_PROGRAM_DIR}"
      "${kx_project};command;/usr"
      "${kx_project};desktop;/usr")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  # A program folder to unpack where the user can write, since the launcher
  # writes into data/; the menu entry and icons ride along in share/.
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${kx_project};program;/"
      "${kx_project};desktop;/")
else()
  set(CPACK_INSTALL_CMAKE_PROJECTS "${kx_project};program;/")
  # The ZIP's top folder has no version in its name: a newer ZIP unpacked
  # where the old one was lands on the old folder (packaging/windows/README.txt.in
  # says how to update that way). The file's name keeps the version.
  if(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_INSTALL_CMAKE_PROJECTS "${kx_project};program;/${CPACK_KX_ZIP_FOLDER}")
  endif()
endif()
