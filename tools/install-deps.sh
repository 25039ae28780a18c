#!/usr/bin/env bash
# Installs what building, running and testing the launcher needs on Debian 12.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config dpkg-dev file git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev libgl1-mesa-dri fonts-dejavu-core
  dosbox
  mingw-w64 wine64
  clang libclang-rt-14-dev llvm clang-format
  xvfb xauth x11-utils x11-xserver-utils libx11-dev imagemagick xdotool openbox fonts-wine fonts-liberation nsis
  xz-utils perl zip unzip autoconf automake libtool
  nasm strace acl procps
  locales
  lintian appstream desktop-file-utils debootstrap
)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Windows tests run Wine in the players' locale (Russian: ANSI code page
# 1251, OEM 866) as well as in C.UTF-8. Wine takes its code pages from LANG,
# but names files through the C library's locale, which must exist for
# Cyrillic file names to work.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  echo "Generating the locale ru_RU.UTF-8"
  "${sudo_cmd[@]}" sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
