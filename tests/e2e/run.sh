#!/usr/bin/env bash
# End-to-end tests of the real program: runs tests/e2e/*.test.mjs against BUILD_DIR's
# orvane under Xvfb, a tray host, a private D-Bus session and an unlocked keyring, all
# inside a throw-away HOME. Every process started here is ended on exit, failure or not.
#
#   tests/e2e/run.sh BUILD_DIR
#   E2E_ONLY=tray tests/e2e/run.sh build      # only test files whose name matches
#   E2E_NAME='secret' tests/e2e/run.sh build  # only tests whose name matches
#   E2E_KEEP=1 ...                            # keep the temporary folder for a look
#   E2E_EXEC='node x.mjs' ...                 # run that instead of the tests (benchmarks)
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

fail() { echo "e2e: $*" >&2; exit 1; }

# Runs "$@" until it succeeds. False once WAIT_LIMIT seconds have gone by (the bound only
# catches a hang: a busy or two-core machine takes longer, never fails) or, with
# --alive PID first, as soon as that process has ended (waiting longer cannot help).
WAIT_LIMIT=60
wait_until() {
  local pid=
  if [ "$1" = --alive ]; then pid=$2; shift 2; fi
  local end=$((SECONDS + WAIT_LIMIT))
  until "$@"; do
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

if [ "${E2E_INNER:-}" != 1 ]; then
  [ $# -ge 1 ] || fail "usage: tests/e2e/run.sh BUILD_DIR"
  [ -d "$1" ] || fail "build folder '$1' does not exist: build the program first (make build)"
  build="$(cd "$1" && pwd)"
  program="$build/src/shell/orvane"
  standin="$build/tests/fixtures/standin_server"
  # A missing piece is a failure, never a skip.
  [ -x "$program" ] || fail "the program $program is not built (cmake --build $build)"
  [ -x "$standin" ] || fail "the stand-in server $standin is not built (target orvane_fixtures)"
  [ -f "$root/page/node_modules/playwright-core/package.json" ] ||
    fail "playwright-core is missing in page/node_modules (scripts/setup.sh --test)"
  for tool in Xvfb trayer xdotool xprop import dbus-run-session gnome-keyring-daemon secret-tool python3 node; do
    command -v "$tool" >/dev/null || fail "'$tool' is missing (scripts/setup.sh --test installs it)"
  done

  tmp="$(mktemp -d /tmp/orvane-e2e.XXXXXX)"
  : > "$tmp/pids"
  cleanup_outer() {
    # Programs the harness started and did not end (a test that failed half-way):
    # their process groups, by the ids the harness wrote down.
    if [ -s "$tmp/pids" ]; then
      while read -r pid; do
        [ -n "$pid" ] && kill -KILL -- "-$pid" 2>/dev/null
      done < "$tmp/pids"
    fi
    if [ "${E2E_KEEP:-}" = 1 ]; then echo "e2e: kept $tmp"; else rm -rf "$tmp"; fi
  }
  trap cleanup_outer EXIT

  mkdir -p "$tmp/home" "$tmp/run" "$tmp/cache" "$tmp/config" "$tmp/data" "$here/artifacts"
  # Pictures and program logs of this run only.
  [ -n "${E2E_EXEC:-}" ] || find "$here/artifacts" -maxdepth 1 -type f \( -name '*.png' -o -name '*.log' \) -delete
  chmod 700 "$tmp/run"
  export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" XDG_CACHE_HOME="$tmp/cache" \
    XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
  export E2E_INNER=1 E2E_TMP="$tmp" E2E_BUILD="$build" E2E_PROGRAM="$program" E2E_STANDIN="$standin"
  export E2E_ARTIFACTS="$here/artifacts" E2E_ROOT="$root"
  unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
  [ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
  # Its own process group, so that an interruption reaches everything inside.
  # The bus daemon's own chatter goes to a log; the tests' output keeps the terminal (fd 3).
  setsid dbus-run-session -- bash "${BASH_SOURCE[0]}" "$build" 3>&2 2>"$tmp/dbus.log" &
  session_pid=$!
  trap 'kill -TERM -- "-$session_pid" 2>/dev/null; wait "$session_pid"; exit 130' INT TERM
  wait "$session_pid"
  exit $?
fi

# ---- inside the D-Bus session ----
{ true >&3; } 2>/dev/null && exec 2>&3 3>&-
tmp="$E2E_TMP"
inner_pids=()
cleanup_inner() {
  [ -n "${node_pid:-}" ] && kill -TERM -- "-$node_pid" 2>/dev/null
  for ((i=${#inner_pids[@]}-1; i>=0; i--)); do
    kill -TERM "${inner_pids[i]}" 2>/dev/null
  done
  for pid in "${inner_pids[@]}"; do
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
}
trap cleanup_inner EXIT
trap 'exit 130' INT TERM

# Keyring holding the secrets, unlocked with a throw-away password.
printf pw | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$tmp/keyring.log" 2>&1 &
inner_pids+=($!)
keyring_stores() {
  [ -S "$XDG_RUNTIME_DIR/keyring/control" ] &&
    printf probe | secret-tool store --label=orvane-e2e-probe service orvane-e2e key probe 2>/dev/null &&
    [ "$(secret-tool lookup service orvane-e2e key probe 2>/dev/null)" = probe ]
}
keyring_ok=0
wait_until keyring_stores && keyring_ok=1
secret-tool clear service orvane-e2e key probe 2>/dev/null
[ $keyring_ok = 1 ] || { cat "$tmp/keyring.log" >&2; fail "the keyring does not store secrets"; }

# X server on a free display number, answering before anything uses it. Another X server
# starting or ending at the same moment can take the number from under us: try again.
start_x() {
  : >"$tmp/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  wait_until --alive "$xvfb_pid" test -s "$tmp/display" || return 1
  export DISPLAY=":$(head -n1 "$tmp/display")"
  wait_until --alive "$xvfb_pid" xdotool getdisplaygeometry >/dev/null 2>&1
}

# Notification area for the tray icon.
start_tray() {
  trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 32 \
    >"$tmp/trayer.log" 2>&1 &
  tray_pid=$!
  wait_until --alive "$tray_pid" xdotool search --onlyvisible --class trayer >/dev/null 2>&1
}

ready=0
for attempt in 1 2 3; do
  if start_x; then
    inner_pids+=("$xvfb_pid")
    if start_tray; then inner_pids+=("$tray_pid"); ready=1; break; fi
    echo "e2e: trayer did not start on $DISPLAY (attempt $attempt)" >&2
    kill -TERM "$tray_pid" 2>/dev/null; wait "$tray_pid" 2>/dev/null
  else
    echo "e2e: Xvfb did not answer (attempt $attempt)" >&2
    kill -TERM "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
  fi
  sleep 1
done
[ $ready = 1 ] || { cat "$tmp/xvfb.log" "$tmp/trayer.log" >&2; fail "no X server with a tray could be started"; }

# Programs the bus starts on demand (the keyring's password prompt) draw on this display.
dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR HOME 2>/dev/null ||
  fail "the D-Bus activation environment could not be set"

echo "e2e: program $E2E_PROGRAM, display $DISPLAY, home $HOME"

cd "$E2E_ROOT"
if [ -n "${E2E_EXEC:-}" ]; then
  # Another program in this same environment (the benchmarks use it): its exit status is ours.
  setsid bash -c "$E2E_EXEC" &
  node_pid=$!
  inner_pids+=("$node_pid")
  wait "$node_pid"
  exit $?
fi
files=()
for f in "$here"/*.test.mjs; do
  [ -f "$f" ] || continue
  if [ -n "${E2E_ONLY:-}" ] && ! basename "$f" | grep -qE -- "$E2E_ONLY"; then continue; fi
  files+=("$f")
done
[ ${#files[@]} -gt 0 ] || fail "no test file matches '${E2E_ONLY:-*}'"

name_args=()
[ -n "${E2E_NAME:-}" ] && name_args=(--test-name-pattern "$E2E_NAME")

tee_ended() { ! kill -0 "$tee_pid" 2>/dev/null; }

passed=(); failed=(); failed_files=0
for f in "${files[@]}"; do
  name="$(basename "$f")"
  echo "== $name"
  # One file at a time: the tests share one screen, one pointer and one keyboard. The
  # runner gets a session of its own so that an interruption ends it and its children.
  out="$tmp/out-$name.txt"
  exec {tee_fd}> >(tee "$out")
  tee_pid=$!
  setsid timeout -k 10 900 node --test --test-reporter=spec "${name_args[@]}" "$f" \
    >&"$tee_fd" 2>&1 {tee_fd}>&- &
  node_pid=$!
  exec {tee_fd}>&-
  inner_pids+=("$node_pid")
  wait "$node_pid"
  rc=$?
  unset 'inner_pids[-1]'
  node_pid=
  # The summary below reads the file: tee has written all of it once it has ended.
  wait_until tee_ended
  npass="$(sed -n 's/^ℹ pass \([0-9]*\)$/\1/p' "$out" | tail -n1)"
  nfail="$(sed -n 's/^ℹ fail \([0-9]*\)$/\1/p' "$out" | tail -n1)"
  if [ $rc -eq 0 ]; then
    passed+=("$name (${npass:-?} passed)")
  else
    failed_files=$((failed_files + 1))
    why="exit $rc"; [ $rc -eq 124 ] && why="timed out"
    failed+=("$name (${nfail:-?} failed, ${npass:-?} passed, $why)")
    while IFS= read -r line; do failed+=("      $line"); done \
      < <(grep -E '^ *✖ ' "$out" | grep -v '✖ failing tests:' | sed 's/ ([0-9.]*ms)$//' | sed 's/^ *//' | sort -u)
  fi
done

echo
echo "e2e summary: ${#passed[@]} file(s) passed, $failed_files failed"
for n in "${passed[@]}"; do echo "  pass  $n"; done
for n in "${failed[@]}"; do
  case "$n" in "      "*) echo "$n" ;; *) echo "  FAIL  $n" ;; esac
done
echo "screenshots and program logs: tests/e2e/artifacts/"
[ "$failed_files" -eq 0 ]
