# Read by CPack after it made a Windows package (CPACK_POST_BUILD_SCRIPTS,
# set in cmake/Packaging.cmake): the ZIP is packed again from its staging
# folder with Info-ZIP's zip, so that one commit gives the same ZIP on every
# machine. CPack takes the files in the order the file system lists them,
# which differs from one machine to the next: here they go in the order of
# their names, each with the time the staging folder gave it (the commit's,
# staging.cmake) read in UTC, and with no field beyond that time (-X: no
# owner, no further times; -D: no entries for folders).

if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()

find_program(KX_ZIP zip)
if(NOT KX_ZIP)
  message(WARNING "No zip program: the ZIP keeps CPack's order of its files, which is the file system's")
  return()
endif()

file(GLOB_RECURSE kx_files RELATIVE "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT kx_files)
list(JOIN kx_files "\n" kx_list)
set(kx_list_file "${CPACK_TOPLEVEL_DIRECTORY}/zip-files.txt")
file(WRITE "${kx_list_file}" "${kx_list}\n")

foreach(kx_zip IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${kx_zip}.part")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC LC_ALL=C "${KX_ZIP}" -q -X -D -9 "${kx_zip}.part" -@
                  INPUT_FILE "${kx_list_file}"
                  WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}"
                  RESULT_VARIABLE kx_status)
  if(NOT kx_status EQUAL 0)
    file(REMOVE "${kx_zip}.part")
    message(FATAL_ERROR "Could not pack ${kx_zip} again (zip: ${kx_status})")
  endif()
  file(RENAME "${kx_zip}.part" "${kx_zip}")
endforeach()
