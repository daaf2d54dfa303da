#!/usr/bin/env bash
# Draws the page's home-screen icons (web/page/icon-192.png, icon-512.png) with ImageMagick:
# a warm tap mark on the game's night blue, drawn at 512 and scaled down. Run it again after
# changing the drawing; the PNGs are committed, so the build does not need ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v convert >/dev/null || { echo "make-web-icons: needs ImageMagick (apt-get install imagemagick)" >&2; exit 2; }
out=web/page
convert -size 512x512 radial-gradient:'#2e3456'-'#1d2033' \
  -fill '#ffcc33' -draw 'circle 256,236 256,116' \
  -fill '#1d2033' -draw 'circle 256,236 256,176' \
  -fill '#ffcc33' -draw 'circle 256,236 256,206' \
  -fill '#ff7a59' -draw 'roundrectangle 226,300 286,420 24,24' \
  -strip "$out/icon-512.png"
convert "$out/icon-512.png" -resize 192x192 -strip "$out/icon-192.png"
echo "make-web-icons: wrote $out/icon-512.png and $out/icon-192.png" >&2
