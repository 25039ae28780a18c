# Read by CPack once for each package it builds (CPACK_PROJECT_CONFIG_FILE,
# set in cmake/Packaging.cmake): which install components go into the package
# and where below its root.
#   program  the executable with data/ beside it: the program folder
#   desktop  share/applications/kx-launcher.desktop and the hicolor icons
#   command  bin/kx-launcher, a link to the executable in /opt (.deb only)

set(kx_project "${CPACK_KX_BUILD_DIR};${CPACK_KX_PROJECT}")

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
endif()
