#!/usr/bin/env bash
# is_running's and Stop's answer times while a `yes` server floods, next to the line rate.
set -euo pipefail
build="$1"
"$build/bench/bench_flood_answers" "${FLOOD_SECONDS:-5}"
