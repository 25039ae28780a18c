# The manifest that kx-launcher.exe carries as its resource:
#   cmake -DEXE=<kx-launcher.exe> -P check-manifest.cmake
# It runs as the user who starts it, on Windows 10 and 11, with the system's
# visual styles (common controls 6), long paths and per-monitor DPI awareness,
# and with no UTF-8 active code page: the texts for DOSBox and the command
# interpreter are in the system's own ANSI and OEM code pages.
# With -DKIND=dosbox, the one of the shipped dosbox.exe: it runs as the user
# who starts it and is DPI-aware (system-wide), so that its full screen and
# its window are in the screen's own pixels at any scaling.
file(STRINGS "${EXE}" manifest REGEX "<[a-zA-Z:]+[ >]")
string(JOIN "\n" manifest ${manifest})
set(expectations
    "<requestedExecutionLevel level=\"asInvoker\""
    "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"
    "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""
    ">true</longPathAware>"
    ">PerMonitorV2</dpiAwareness>")
if(KIND STREQUAL "dosbox")
  set(expectations "<requestedExecutionLevel level=\"asInvoker\""
                   "WindowsSettings\">true</dpiAware>")
endif()
foreach(expected IN LISTS expectations)
  string(FIND "${manifest}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The manifest of ${EXE} has no ${expected}:\n${manifest}")
  endif()
endforeach()
if(manifest MATCHES "activeCodePage")
  message(FATAL_ERROR "The manifest of ${EXE} sets an active code page")
endif()
message(STATUS "The manifest of ${EXE} is in place")
