# Writes what the packages say of the releases from CHANGELOG.md, the players'
# changelog, at build time. The Debian changelog of the .deb:
#   cmake -DIN=CHANGELOG.md -DOUT=changelog -DFORMAT=debian -DPACKAGE=kx-launcher
#         -DMAINTAINER="Name <address>" -P Changelog.cmake
# Each release "## <version> (<YYYY-MM-DD> <HH:MM> UTC)" becomes an entry of
# that version and time; its items "- ..." become "  * ...", their indented
# continuation lines "    ...". The AppStream metadata:
#   cmake -DIN=CHANGELOG.md -DOUT=<id>.metainfo.xml -DFORMAT=appstream
#         -DTEMPLATE=<file>.in -P Changelog.cmake
# writes TEMPLATE with @KX_APPSTREAM_RELEASES@ replaced by a <release> for
# each release, its items a list. The text depends on the files alone, so the
# same CHANGELOG.md always gives the same bytes.

file(STRINGS ${IN} lines ENCODING UTF-8)
set(out "")
set(releases "")
set(item "")
set(entry_open FALSE)
set(trailer "")
set(weekdays Thu Fri Sat Sun Mon Tue Wed)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# The AppStream list item of the item read so far, and the end of a release.
macro(kx_end_item)
  if(NOT item STREQUAL "")
    string(REPLACE "&" "&amp;" item "${item}")
    string(REPLACE "<" "&lt;" item "${item}")
    string(APPEND releases "          <li>${item}</li>\n")
    set(item "")
  endif()
endmacro()
macro(kx_end_release)
  kx_end_item()
  if(NOT releases STREQUAL "")
    string(APPEND releases "        </ul>\n      </description>\n    </release>\n")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9]) ([0-9][0-9]):([0-9][0-9]) UTC\\)$")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    set(month ${CMAKE_MATCH_3})
    set(day ${CMAKE_MATCH_4})
    set(time "${CMAKE_MATCH_5}:${CMAKE_MATCH_6}:00")
    # The weekday from the days since 1970-01-01, a Thursday.
    set(y ${year})
    if(month LESS_EQUAL 2) # a number: the comparison reads 01 as 1
      math(EXPR y "${year} - 1")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    # Leading zeros would read as octal.
    string(REGEX REPLACE "^0" "" month_number "${month}")
    string(REGEX REPLACE "^0" "" day_number "${day}")
    math(EXPR mp "(${month_number} + 9) % 12")
    math(EXPR doy "(153 * ${mp} + 2) / 5 + ${day_number} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR days "${era} * 146097 + ${doe} - 719468")
    math(EXPR weekday "${days} % 7")
    list(GET weekdays ${weekday} weekday_name)
    math(EXPR month_index "${month_number} - 1")
    list(GET months ${month_index} month_name)
    string(APPEND out "${trailer}${PACKAGE} (${version}) unstable; urgency=medium\n\n")
    kx_end_release()
    string(APPEND releases "    <release version=\"${version}\" date=\"${year}-${month}-${day}\">\n"
                           "      <description>\n        <ul>\n")
    set(trailer "\n -- ${MAINTAINER}  ${weekday_name}, ${day} ${month_name} ${year} ${time} +0000\n\n")
    set(entry_open TRUE)
  elseif(line MATCHES "^## ")
    message(FATAL_ERROR "${IN}: a release heading without its version and time: ${line}")
  elseif(entry_open AND line MATCHES "^- (.*)$")
    string(APPEND out "  * ${CMAKE_MATCH_1}\n")
    kx_end_item()
    set(item "${CMAKE_MATCH_1}")
  elseif(entry_open AND line MATCHES "^  (.*)$")
    string(APPEND out "    ${CMAKE_MATCH_1}\n")
    string(APPEND item " ${CMAKE_MATCH_1}")
  elseif(entry_open AND NOT line STREQUAL "")
    message(FATAL_ERROR "${IN}: a line that is neither an item nor its continuation: ${line}")
  endif()
endforeach()
if(NOT entry_open)
  message(FATAL_ERROR "${IN} holds no release")
endif()
kx_end_release()
if(FORMAT STREQUAL "debian")
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  file(WRITE ${OUT} "${out}${trailer}")
elseif(FORMAT STREQUAL "appstream")
  string(REGEX REPLACE "\n$" "" KX_APPSTREAM_RELEASES "${releases}")
  configure_file(${TEMPLATE} ${OUT} @ONLY)
else()
  message(FATAL_ERROR "FORMAT is debian or appstream, not \"${FORMAT}\"")
endif()
