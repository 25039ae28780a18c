#!/usr/bin/env bash
# Installs what building, running and testing the launcher needs on Debian 12.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config dpkg-dev file
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev fonts-dejavu-core
  dosbox
  mingw-w64 wine64
  clang libclang-rt-14-dev llvm
  xvfb xauth x11-utils imagemagick xdotool fonts-wine fonts-liberation nsis
  xz-utils perl unzip
  nasm strace acl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
