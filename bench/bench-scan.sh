#!/usr/bin/env bash
# The asset scan against find over the same generated tree, and one system reading.
# Usage: bench/bench-scan.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
work="${2:-${TMPDIR:-/tmp}/orvane-bench-scan}"
mkdir -p "$work"
"$build/bench/bench_scan_tree" "$work" 15
