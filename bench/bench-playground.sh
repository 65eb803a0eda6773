#!/usr/bin/env bash
# The chat playground in the real window against hostile answers (bench/playground.mjs):
# 10 MiB and 100 MiB answers streamed and whole, and a 500 with a 10 MiB body, from the
# stand-in server; the longest frame gap of each against an ordinary answer in the same
# run. Runs under the end-to-end tests' environment (Xvfb, D-Bus, a throw-away home).
#   bench/bench-playground.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -ge 1 ] || { echo "usage: bench/bench-playground.sh BUILD_DIR" >&2; exit 2; }
E2E_EXEC="node '$here/playground.mjs'" exec "$here/../tests/e2e/run.sh" "$1"
