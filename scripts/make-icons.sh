#!/usr/bin/env bash
# Renders the product logo (icons/logo.svg) into every icon the program and the
# page ship. Run it by hand after changing the logo and check the outputs in;
# the build itself never needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."

if command -v magick >/dev/null 2>&1; then IM=(magick); else IM=(convert); fi
if ! "${IM[@]}" -list format | grep -qi '^ *SVG'; then
  echo "make-icons: this ImageMagick cannot read SVG" >&2
  exit 1
fi

LOGO=icons/logo.svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Draw once at 2048 px and scale down from there: smooth edges at every size.
"${IM[@]}" -background none -density 384 "$LOGO" -resize 2048x2048 "$work/master.png"

png() { # size output
  "${IM[@]}" "$work/master.png" -filter Lanczos -resize "$1x$1" -depth 8 -strip \
    -define png:exclude-chunks=date,time "PNG32:$2"
}

mkdir -p page/public icons
for size in 16 24 32 48 64 128 256 512; do png "$size" "$work/$size.png"; done

cp "$work/512.png" page/public/icon.png
cp "$work/512.png" icons/icon.png
for size in 16 24 32 48; do cp "$work/$size.png" "icons/${size}x${size}.png"; done
cp "$work/128.png" icons/128x128.png
cp "$work/256.png" icons/128x128@2x.png
cp "$work/64.png" icons/tray.png
cp "$LOGO" page/public/favicon.svg

ico_sizes=("$work"/{16,24,32,48,64,256}.png)
"${IM[@]}" "${ico_sizes[@]}" icons/icon.ico
"${IM[@]}" "${ico_sizes[@]}" page/public/favicon.ico

# The window's built-in icon: 32 x 32 pixels, 8-bit R, G, B, A, rows from the top.
"${IM[@]}" "$work/32.png" -depth 8 "RGBA:icons/window-icon-32.rgba"
bytes=$(wc -c < icons/window-icon-32.rgba)
if [ "$bytes" -ne 4096 ]; then
  echo "make-icons: window-icon-32.rgba has $bytes bytes, not 4096" >&2
  exit 1
fi

# A small sheet of symbols; no page file refers to it.
cat > page/public/icons.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" style="display:none">
  <symbol id="orvane-mark" viewBox="0 0 512 512">
    <path d="M401.75 230.3A148 148 0 1 1 281.7 110.25" fill="none" stroke="currentColor" stroke-width="56" stroke-linecap="round"/>
    <path d="M364 82Q371 141 430 148Q371 155 364 214Q357 155 298 148Q357 141 364 82Z" fill="currentColor"/>
  </symbol>
  <symbol id="play" viewBox="0 0 24 24">
    <path d="M7 4.5v15l12-7.5z" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"/>
  </symbol>
  <symbol id="stop" viewBox="0 0 24 24">
    <rect x="5.5" y="5.5" width="13" height="13" rx="2" fill="none" stroke="currentColor" stroke-width="2"/>
  </symbol>
  <symbol id="terminal" viewBox="0 0 24 24">
    <path d="M4 17l6-5-6-5M12 19h8" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>
  </symbol>
  <symbol id="chip" viewBox="0 0 24 24">
    <rect x="6" y="6" width="12" height="12" rx="2" fill="none" stroke="currentColor" stroke-width="2"/>
    <path d="M9 2v4M15 2v4M9 18v4M15 18v4M2 9h4M2 15h4M18 9h4M18 15h4" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>
  </symbol>
</svg>
SVG

echo "make-icons: wrote page/public/{icon.png,favicon.ico,favicon.svg,icons.svg} and icons/*"
