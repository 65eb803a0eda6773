#!/usr/bin/env bash
# How soon a changed setting is on disk (bench/settings.mjs), against one call's round
# trip through the same channel. Runs under the end-to-end tests' environment.
#   bench/bench-settings.sh BUILD_DIR
#   SAMPLES=N for another count of changes (40)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -ge 1 ] || { echo "usage: bench/bench-settings.sh BUILD_DIR" >&2; exit 2; }
E2E_EXEC="node '$here/settings.mjs'" exec "$here/../tests/e2e/run.sh" "$1"
