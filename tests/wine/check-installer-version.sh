#!/usr/bin/env bash
# The installer on a Windows older than 10, which Qt 6 does not run on: under
# Wine set to Windows 7 and then to Windows 8.1, a silent install (/S) shows
# no box, installs nothing and ends with exit code 3; set to Windows 10, the
# same install installs the program. Silent installs open no window: no
# display is needed.
#
#   check-installer-version.sh <build folder>
# The installer is the one cpack made in <build folder>/packages.
set -euo pipefail

build=$1
wine_run="$(cd "$(dirname "$0")/../../tools" && pwd)/wine-run.sh"
installer=$(ls "$build"/packages/kx-launcher-*-win64.exe)
work=$(mktemp -d)
prefix=$work/wine # a prefix of its own, whose Windows version the check sets
trap 'WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -k 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The folder to install into; no blank in its path: Wine quotes an argument
# with blanks, and NSIS takes no quoted /D=.
target=$work/KX
windows_target="Z:${target//\//\\}"

# installs_on <winecfg version>: sets the version Wine reports and runs the
# silent installer into the target; its exit code in `status`.
installs_on() {
  "$wine_run" "$prefix" winecfg -v "$1"
  status=0
  "$wine_run" "$prefix" "$installer" /S "/D=$windows_target" || status=$?
}

shortcuts() { find "$prefix/drive_c/users" -name 'KX Launcher.lnk' 2>/dev/null; }

for version in win7 win81; do
  installs_on "$version"
  ((status == 3)) || fail "on $version the silent installer ended with $status, not 3"
  [ ! -e "$target" ] || fail "on $version the installer left $(find "$target" | head -n 5)"
  [ -z "$(shortcuts)" ] || fail "on $version the installer made $(shortcuts)"
  echo "installer on $version: installed nothing, exit code 3"
done

installs_on win10
((status == 0)) || fail "on win10 the silent installer ended with $status"
for f in kx-launcher.exe README.txt data/_dosbox/dosbox.exe Uninstall.exe; do
  [ -f "$target/$f" ] || fail "on win10 the installer put no $f into $target"
done
[ -n "$(shortcuts)" ] || fail "on win10 the installer made no Start-menu entry"
echo "installer on win10: installed into $windows_target"
