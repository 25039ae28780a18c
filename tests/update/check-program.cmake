# kx-update-configs run on real folders:
#   cmake -DPROGRAM=<emulator;program> -DWORK=<folder> -DSOURCE=<source folder> -P check-program.cmake
# a player's changed configuration kept, said on the standard output, status
# 0; a folder that is not there, a message naming it and status 1, nothing
# written; a command line without folders, its usage and status 2.

function(run expected_status expected_output)
  execute_process(COMMAND ${PROGRAM} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status STREQUAL expected_status)
    message(FATAL_ERROR "kx-update-configs ${ARGN}: status ${status}, not ${expected_status}\n${out}${err}")
  endif()
  if(NOT "${out}${err}" MATCHES "${expected_output}")
    message(FATAL_ERROR "kx-update-configs ${ARGN} said\n${out}${err}\nnot ${expected_output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
set(dosbox ${WORK}/_dosbox)
file(MAKE_DIRECTORY ${dosbox})
file(READ ${SOURCE}/packaging/previous/0.1/KX2.conf kx2)
string(REPLACE "cycles=auto" "cycles=12000" kx2 "${kx2}")
file(WRITE ${dosbox}/KX2.conf "${kx2}")
file(COPY ${SOURCE}/packaging/previous/0.1/KX3.conf DESTINATION ${dosbox})

run(0 "^kx-update-configs: KX2.conf in [^\n]*_dosbox holds the player's own settings and is kept; the new default is beside it as KX2.conf.new\r?\n$"
    ${dosbox} ${SOURCE}/data/_dosbox ${SOURCE}/packaging/previous/0.1)
file(READ ${dosbox}/KX2.conf kept)
file(READ ${dosbox}/KX2.conf.new beside)
file(READ ${SOURCE}/data/_dosbox/KX2.conf default)
file(READ ${dosbox}/KX3.conf kx3)
file(READ ${SOURCE}/data/_dosbox/KX3.conf default3)
if(NOT kept STREQUAL kx2 OR NOT beside STREQUAL default OR NOT kx3 STREQUAL default3)
  message(FATAL_ERROR "the configurations are not as the update rule leaves them")
endif()
file(GLOB written ${dosbox}/*)
list(LENGTH written count)
if(NOT count EQUAL 7)
  message(FATAL_ERROR "the DOSBox folder holds ${count} files, not the six and KX2.conf.new: ${written}")
endif()

run(1 "^kx-update-configs: Cannot read folder [^\n]*missing[^\n]*\r?\n$"
    ${dosbox} ${SOURCE}/data/_dosbox ${WORK}/missing)
file(GLOB after ${dosbox}/*)
if(NOT after STREQUAL written)
  message(FATAL_ERROR "a failed update wrote: ${after}")
endif()
run(2 "usage: kx-update-configs <dosbox folder> <new defaults folder>" ${dosbox})

file(REMOVE_RECURSE ${WORK})
