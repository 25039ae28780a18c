# Read by CPack for each Windows package once the program folder is
# installed into the package's staging folder, before it is packed
# (CPACK_PRE_BUILD_SCRIPTS, set in cmake/Packaging.cmake).
#
# - The installer carries no data\_dosbox\KX*.conf: it installs the shipped
#   configurations as defaults\ and puts them into data\_dosbox\ through
#   kx-update-configs, which keeps the ones the player changed. The ZIP
#   carries both: unpacked anew, it is a whole program folder.
# - Every file and folder gets the commit's time (SOURCE_DATE_EPOCH, set by
#   CPackLayout.cmake): the installer keeps each file's time, so the same
#   commit makes the same installer. The ZIP is packed again in order with
#   that time (zip.cmake).

if(CPACK_GENERATOR STREQUAL "NSIS")
  file(GLOB kx_configs "${CPACK_TEMPORARY_DIRECTORY}/${CPACK_KX_PROGRAM_DIR}/data/_dosbox/KX*.conf")
  if(NOT kx_configs)
    message(FATAL_ERROR "No KX*.conf in the staged data/_dosbox (${CPACK_TEMPORARY_DIRECTORY})")
  endif()
  file(REMOVE ${kx_configs})

  # What the installer puts where and its uninstaller removes, in the order
  # of the names (CPack's own lists follow the file system's order, which
  # differs from one machine to the next), for NSIS.template.in.
  file(GLOB_RECURSE kx_files RELATIVE "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/*")
  list(SORT kx_files)
  set(kx_install "!macro KX_INSTALL_FILES\n")
  set(kx_delete "!macro KX_DELETE_FILES\n")
  set(kx_dirs)
  set(kx_out_dir "-")
  foreach(kx_file IN LISTS kx_files)
    get_filename_component(kx_dir "${kx_file}" DIRECTORY)
    string(REPLACE "/" "\\" kx_windows_file "${kx_file}")
    if(NOT kx_dir STREQUAL kx_out_dir)
      set(kx_target "$INSTDIR")
      if(kx_dir)
        string(REPLACE "/" "\\" kx_windows_dir "${kx_dir}")
        string(APPEND kx_target "\\${kx_windows_dir}")
      endif()
      string(APPEND kx_install "  SetOutPath \"${kx_target}\"\n")
      set(kx_out_dir "${kx_dir}")
      # The folder and those above it, for the uninstaller.
      while(kx_dir)
        list(APPEND kx_dirs "${kx_dir}")
        get_filename_component(kx_dir "${kx_dir}" DIRECTORY)
      endwhile()
    endif()
    string(APPEND kx_install "  File \"${CPACK_TEMPORARY_DIRECTORY}/${kx_file}\"\n")
    string(APPEND kx_delete "  Delete \"$INSTDIR\\${kx_windows_file}\"\n")
  endforeach()
  # Folders below their parents: the deepest first.
  list(REMOVE_DUPLICATES kx_dirs)
  list(SORT kx_dirs)
  list(REVERSE kx_dirs)
  foreach(kx_dir IN LISTS kx_dirs)
    string(REPLACE "/" "\\" kx_windows_dir "${kx_dir}")
    string(APPEND kx_delete "  RMDir \"$INSTDIR\\${kx_windows_dir}\"\n")
  endforeach()
  file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/staged.nsh"
       "; The staged files, made by packaging/windows/staging.cmake.\n${kx_install}!macroend\n${kx_delete}!macroend\n")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  if(NOT CMAKE_HOST_UNIX)
    message(WARNING "The staged files keep their own times: their times are set with touch")
    return()
  endif()
  file(GLOB_RECURSE kx_staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${CPACK_TEMPORARY_DIRECTORY}" ${kx_staged}
                  RESULT_VARIABLE kx_status)
  if(NOT kx_status EQUAL 0)
    message(FATAL_ERROR "Could not set the times of the staged files (touch: ${kx_status})")
  endif()
endif()
