#!/usr/bin/env bash
# Installs the built program into a throw-away prefix as `make install PREFIX=...` does,
# checks what landed (the program, a desktop entry that validates and names the installed
# program, the icons at the hicolor theme's sizes), then uninstalls and checks that exactly
# those files went and a file of someone else's in the same folders stayed. Then the same
# staged under DESTDIR, as a packager does.
#   tests/install/install_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
tmp="$(mktemp -d /tmp/orvane-install.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

app_id=com.tessaly.orvane
files_under() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort); }
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }

check_tree() { # ROOT PREFIX: the files of an install of PREFIX found under ROOT
  local root=$1 prefix=$2
  local bin="$root$prefix/bin/orvane"
  [ -x "$bin" ] || fail "no program at $bin"
  cmp -s "$bin" "$build/src/shell/orvane" || fail "$bin is not the built program"

  local entry="$root$prefix/share/applications/$app_id.desktop"
  [ -f "$entry" ] || fail "no desktop entry at $entry"
  desktop-file-validate "$entry" || fail "the desktop entry does not validate"
  grep -qx "Name=Orvane" "$entry" || fail "the entry's name is not Orvane"
  grep -qx "Exec=$prefix/bin/orvane" "$entry" || fail "the entry does not start $prefix/bin/orvane: $(grep ^Exec= "$entry")"
  grep -qx "Icon=$app_id" "$entry" || fail "the entry's icon is not $app_id"
  grep -qx "Comment=Native Desktop Cockpit & Flag Configurator for llama-server & llama.cpp" "$entry" ||
    fail "the entry's comment is not the program's description"
  grep -qx "StartupWMClass=Orvane" "$entry" || fail "the entry's window class is not Orvane"

  local icons="$root$prefix/share/icons/hicolor"
  for size in 16 24 32 48 64 128 256 512; do
    local icon="$icons/${size}x${size}/apps/$app_id.png"
    [ -f "$icon" ] || fail "no $size px icon"
    [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "$icon is $(png_size "$icon"), not ${size}x${size}"
  done
  grep -q '<svg' "$icons/scalable/apps/$app_id.svg" || fail "no scalable icon"
}

# 1. Into a prefix, beside a file that is not ours.
prefix="$tmp/prefix"
mkdir -p "$prefix/share/applications"
echo keep > "$prefix/share/applications/other.desktop"
cmake --install "$build" --prefix "$prefix" >/dev/null
check_tree "" "$prefix"
installed="$(files_under "$prefix" | grep -vx share/applications/other.desktop)"
[ "$(wc -l <<<"$installed")" -eq 11 ] || fail "expected 11 installed files, found: $installed"

cmake -DPREFIX="$prefix" -P "$build/uninstall.cmake" >/dev/null
left="$(files_under "$prefix")"
[ "$left" = share/applications/other.desktop ] || fail "after uninstall these are left: $left"

# 2. Staged for a package: the entry names the final place, not the staging folder.
stage="$tmp/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$stage" /usr
DESTDIR="$stage" cmake -DPREFIX=/usr -P "$build/uninstall.cmake" >/dev/null
left="$(files_under "$stage")"
[ -z "$left" ] || fail "after a staged uninstall these are left: $left"
echo "install test: passed"
