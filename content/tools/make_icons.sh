#!/usr/bin/env bash
# Draws the reward icons (boost, auto tap, VIP, money, free spin) with ImageMagick into
# content/textures/ui/icons/, each at two sizes: <name>.png (256 px: the win panel) and
# <name>_small.png (96 px: the wheel's slots, the gift rows, the bonus offers).
# The PNGs are committed; run this again after changing a drawing and commit what it writes.
#   content/tools/make_icons.sh [output folder, default content/textures/ui/icons]
set -euo pipefail

out=${1:-"$(cd "$(dirname "$0")/.." && pwd)/textures/ui/icons"}
mkdir -p "$out"
# Debian's ImageMagick (apt-get install imagemagick); only this script needs it.
CONVERT=${CONVERT:-convert}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# No time stamps or other chunks that change from run to run: a second run writes the same bytes.
save() { "$CONVERT" "$@" -strip -define png:exclude-chunks=date,time -depth 8 "PNG32:$out/$name$suffix.png"; }

# Each drawing is ImageMagick vector graphics on a 256 x 256 canvas: a round badge of the
# reward's colour (a darker rim, a soft light on top) and the picture on it.
icon() {
    name=$1 fill=$2 rim=$3
    {
        echo "fill '$rim' circle 128,128 128,6"
        echo "fill '$fill' circle 128,128 128,18"
        echo "fill '#ffffff30' ellipse 128,80 80,42 0,360"
        cat
    } > "$tmp/$name.mvg"
    suffix="" save -size 256x256 xc:none -draw "$(cat "$tmp/$name.mvg")"
    suffix="_small" save "$out/$name.png" -filter Lanczos -resize 96x96
}

# Boost: a yellow lightning bolt on orange.
icon boost "#ff8a3d" "#c4561a" <<'MVG'
fill '#7a2e08' polygon 152,36 78,142 124,142 102,228 188,108 140,108 170,36
fill '#ffe14d' polygon 146,30 72,136 118,136 96,222 182,102 134,102 164,30
MVG

# Auto tap: a hand tapping by itself, the rings of its tap around the fingertip, on blue.
icon autotap "#4c8dff" "#2553b8" <<'MVG'
fill none stroke '#ffffff' stroke-width 9 arc 58,34 134,110 140,400
stroke '#ffffff90' stroke-width 7 arc 36,12 156,132 150,390
stroke none
fill '#1d3f8f' roundrectangle 84,76 120,190 18,18 roundrectangle 88,138 194,232 30,30
fill '#ffffff' roundrectangle 80,70 114,184 17,17 roundrectangle 84,132 190,226 30,30
fill '#ffffff' roundrectangle 112,120 140,172 13,13 roundrectangle 138,126 166,176 13,13 roundrectangle 164,134 190,180 13,13
fill '#c9dcff' roundrectangle 88,78 106,104 9,9
MVG

# VIP: a golden crown with three jewels on purple.
icon vip "#8a5cf6" "#5a2fc0" <<'MVG'
fill '#5a3a00' polygon 50,94 90,134 128,68 166,134 206,94 190,192 66,192
fill '#ffd23d' polygon 46,88 86,128 128,62 170,128 210,88 194,186 62,186
fill '#ffb300' rectangle 62,164 194,186
fill '#ffd23d' circle 46,88 46,74 circle 128,62 128,48 circle 210,88 210,74
fill '#ff4d6d' circle 128,146 128,132
fill '#3ddc84' circle 90,154 90,144 circle 166,154 166,144
MVG

# Money: a gold coin with a raised star, on green.
icon money "#35c46a" "#1f8a45" <<'MVG'
fill '#7a5200' circle 133,136 133,52
fill '#ffcc33' circle 128,130 128,46
fill '#e6a800' circle 128,130 128,64
fill '#fff1a8' polygon 128,76 141,113 180,113 149,136 160,174 128,151 96,174 107,136 76,113 115,113
MVG

# Free spin: a little prize wheel of six coloured wedges under its pointer, on pink.
icon freespin "#ff5c8a" "#c4305c" <<'MVG'
fill '#ffffff' circle 128,138 128,52
fill '#ff8a3d' path 'M 128,138 L 128,62 A 76,76 0 0,1 193.8,100 Z'
fill '#4c8dff' path 'M 128,138 L 193.8,100 A 76,76 0 0,1 193.8,176 Z'
fill '#35c46a' path 'M 128,138 L 193.8,176 A 76,76 0 0,1 128,214 Z'
fill '#ffd23d' path 'M 128,138 L 128,214 A 76,76 0 0,1 62.2,176 Z'
fill '#8a5cf6' path 'M 128,138 L 62.2,176 A 76,76 0 0,1 62.2,100 Z'
fill '#ff4d6d' path 'M 128,138 L 62.2,100 A 76,76 0 0,1 128,62 Z'
fill '#ffffff' circle 128,138 128,120
fill '#3a3f5c' polygon 110,30 146,30 128,70
MVG
