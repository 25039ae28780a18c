# Where Debian's wine64 package puts Wine's loader and server: the one place
# that names them, sourced by the scripts that run either (tools/wine-run.sh,
# tools/check-mingw.sh, tests/wine/window-lib.sh).
# shellcheck shell=bash
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
