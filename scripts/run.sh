#!/usr/bin/env bash
# Starts the built program. The web engine's sandbox cannot run as root; only then is it
# switched off, here and never inside the program. Without a display the program starts
# on a virtual one, and the user is told plainly that nobody sees that window.
set -euo pipefail
exe="$1"; shift || true
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

if ! command -v xvfb-run >/dev/null; then
  cat >&2 <<'MSG'
run: there is no display here (DISPLAY and WAYLAND_DISPLAY are unset), so the window has
  nowhere to show. Run `make run` in a desktop session, or log in with `ssh -X` (X
  forwarding) to see the window on your own screen.
MSG
  exit 1
fi
cat >&2 <<'MSG'
run: there is no display here (DISPLAY and WAYLAND_DISPLAY are unset). Orvane starts on
  a virtual display (Xvfb) that nobody sees: it runs, but its window shows nowhere.
  To see the window, stop this and run `make run` in a desktop session, or log in
  with `ssh -X` (X forwarding) and run it again. While this copy runs, another start
  with the same HOME only brings this copy's unseen window to the front.
  To stop it: press Ctrl+C here.
MSG
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$exe" "$@"
