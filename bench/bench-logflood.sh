#!/usr/bin/env bash
# Log flood in the real window: 1,000,000 lines of the stand-in server from the pipe to a
# page listener, against `cat` of the same lines through a pipe in the same run, with
# lost lines and the longest requestAnimationFrame gap. Figures only (bench/logflood.mjs),
# run under the end-to-end tests' environment (Xvfb, D-Bus, a throw-away home).
#   bench/bench-logflood.sh BUILD_DIR        (FLOOD_LINES=N for another count)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -ge 1 ] || { echo "usage: bench/bench-logflood.sh BUILD_DIR" >&2; exit 2; }
E2E_EXEC="node '$here/logflood.mjs'" exec "$here/../tests/e2e/run.sh" "$1"
