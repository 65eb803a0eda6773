#!/usr/bin/env bash
# Prints the Debian packages of the named groups of scripts/packages.txt, one a line.
#   scripts/packages.sh build test
set -euo pipefail
list="$(dirname "$0")/packages.txt"
[ $# -gt 0 ] || { echo "usage: $0 GROUP..." >&2; exit 2; }
for group in "$@"; do
  grep -qx "\[$group\]" "$list" || { echo "packages: no group [$group] in $list" >&2; exit 2; }
done
awk -v wanted=" $* " '
  /^#/ || /^[[:space:]]*$/ { next }
  /^\[.*\]$/ { group = substr($0, 2, length($0) - 2); next }
  index(wanted, " " group " ") { print $1 }
' "$list"
