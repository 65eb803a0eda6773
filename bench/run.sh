#!/usr/bin/env bash
# Runs every benchmark script bench/*.sh with the build folder; each prints its figures
# as ratios against a baseline measured in the same run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build}" && pwd)"
for script in "$here"/bench-*.sh; do
  [ -f "$script" ] || continue
  echo "== $(basename "$script")"
  bash "$script" "$build"
done
