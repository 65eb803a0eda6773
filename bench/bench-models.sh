#!/usr/bin/env bash
# Many models in the real window: the requestAnimationFrame gaps from the frame in which
# the header first counts every model of the scan until 2 s later, with 10,000 models
# found, against 10 models in the same run. Figures only (bench/models.mjs), run under the
# end-to-end tests' environment (Xvfb, D-Bus, a throw-away home).
#   bench/bench-models.sh BUILD_DIR        (MODELS=N for another count)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -ge 1 ] || { echo "usage: bench/bench-models.sh BUILD_DIR" >&2; exit 2; }
E2E_EXEC="node '$here/models.mjs'" exec "$here/../tests/e2e/run.sh" "$1"
