#!/usr/bin/env bash
# The program in the real window against baselines of the same run (bench/window.mjs):
# start-up and memory against a bare Qt web view, idle CPU with and without a server,
# and a log flood through START SERVER with the console shown, against the stand-in
# writing into a pipe read by `cat`. Runs under the end-to-end tests' environment
# (Xvfb, D-Bus, a throw-away home).
#   bench/bench-window.sh BUILD_DIR
#   FLOOD_LINES=N IDLE_SECONDS=S RUNS=R for other sizes (1,000,000 lines, 60 s, 5 pairs)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -ge 1 ] || { echo "usage: bench/bench-window.sh BUILD_DIR" >&2; exit 2; }
[ -x "$1/bench/bench_bare_view" ] || { echo "bench: $1/bench/bench_bare_view is not built (cmake --build $1)" >&2; exit 1; }
E2E_EXEC="node '$here/window.mjs'" exec "$here/../tests/e2e/run.sh" "$1"
