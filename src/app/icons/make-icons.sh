#!/usr/bin/env bash
# Draws the program's icon (a floppy disk with a joystick on its label) with
# ImageMagick at 256x256 and scales it to the other sizes. The PNG files are
# kept in the source tree; run this only to change the picture.
set -euo pipefail
cd "$(dirname "$0")"

convert -size 256x256 xc:none \
  -fill '#000080' -stroke '#000040' -strokewidth 6 -draw 'roundrectangle 14,14 242,242 26,26' \
  -fill '#c8c8c8' -stroke '#707070' -strokewidth 4 -draw 'rectangle 72,14 184,98' \
  -fill '#000080' -stroke none -draw 'rectangle 138,30 164,84' \
  -fill '#fdffea' -stroke '#707070' -strokewidth 4 -draw 'roundrectangle 44,122 212,242 10,10' \
  -fill '#202020' -stroke none -draw 'ellipse 128,214 50,16 0,360' \
  -fill none -stroke '#404040' -strokewidth 14 -draw 'line 128,212 154,156' \
  -fill '#ff0000' -stroke '#800000' -strokewidth 4 -draw 'circle 158,148 158,172' \
  -fill '#ffb0b0' -stroke none -draw 'circle 150,140 150,146' \
  kx-launcher-256.png

for size in 64 48 32 16; do
  convert kx-launcher-256.png -filter Lanczos -resize ${size}x${size} kx-launcher-${size}.png
done
# The Windows executable's icon.
convert kx-launcher-16.png kx-launcher-32.png kx-launcher-48.png kx-launcher-256.png kx-launcher.ico
