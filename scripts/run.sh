#!/usr/bin/env bash
# Starts the built program. The web engine's sandbox cannot run as root; only then is it
# switched off, here and never inside the program.
set -euo pipefail
exe="$1"; shift || true
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display; starting under Xvfb" >&2
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$exe" "$@"
fi
exec "$exe" "$@"
