#!/usr/bin/env bash
# Builds the core, the Windows platform layer and their tests for 64-bit Windows with
# mingw-w64, and runs the test executables under Wine in a prefix of their own.
# Prints one summary line "wine: N passed, N failed, N skipped" and
# exits non-zero when a test failed or an executable did not finish. Missing tools are
# installed when run as root; when they cannot be had, the run fails (never a skip).
#   WINDOWS_BUILD   build folder (default build-windows)
#   WINDOWS_ONLY    a GoogleTest filter: only the tests it names run, in both executables
#                   (e.g. WINDOWS_ONLY='ServerProcessTest.*:WindowsProcess.*')
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${WINDOWS_BUILD:-build-windows}
JOBS=${JOBS:-$(nproc)}

have_tools() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null &&
    command -v wineserver >/dev/null && [ -f /usr/src/googletest/CMakeLists.txt ]
}

if ! have_tools; then
  mapfile -t packages < <(scripts/packages.sh windows)
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "test-windows: installing ${packages[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if ! { apt-get update -qq && apt-get install -y -q --no-install-recommends "${packages[@]}"; }; then
      echo "test-windows: FAILED: the packages ${packages[*]} could not be installed" >&2
      exit 1
    fi
  else
    echo "test-windows: FAILED: mingw-w64, Wine or the GoogleTest sources are missing;" \
         "install them with: sudo apt-get install ${packages[*]}" >&2
    exit 1
  fi
  have_tools || { echo "test-windows: FAILED: the tools are still missing after installing ${packages[*]}" >&2; exit 1; }
fi

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DORVANE_BUILD_SHELL=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target orvane_core_tests orvane_windows_tests

WORK=$(mktemp -d /tmp/orvane-wine.XXXXXX)
export WINEPREFIX="$WORK/prefix" WINEARCH=win64 WINEDEBUG=-all DISPLAY=
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The session starts with its standard streams on /dev/null: otherwise the persistent
# wineserver keeps the first reader's pipe open and reads through pipes wait for it.
started=$(date +%s)
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
echo "test-windows: Wine prefix ready in $(( $(date +%s) - started )) s"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Links are made from the Linux side (Wine cannot make them from Windows code).
mkdir -p "$WORK/links/real" "$WORK/tmp"
echo model > "$WORK/links/real/model.gguf"
ln -s real "$WORK/links/link-to-folder"
ln -s real/model.gguf "$WORK/links/link-to-model.gguf"
export ORVANE_WIN_LINK_FIXTURE ORVANE_WIN_TEMP
ORVANE_WIN_LINK_FIXTURE=$(windows_path "$WORK/links")
ORVANE_WIN_TEMP=$(windows_path "$WORK/tmp")

passed=0 failed=0 skipped=0 broken=0
run_suite() {
  local exe=$1 name
  name=$(basename "$exe" .exe)
  local xml="$WORK/$name.xml" log="$WORK/$name.log"
  local rc=0
  local filter=()
  [ -z "${WINDOWS_ONLY:-}" ] || filter=(--gtest_filter="$WINDOWS_ONLY")
  timeout 900 wine "$exe" "${filter[@]}" --gtest_output="xml:$(windows_path "$xml")" </dev/null >"$log" 2>&1 || rc=$?
  if [ ! -s "$xml" ]; then
    echo "test-windows: $name did not finish (exit $rc):" >&2
    tail -n 40 "$log" >&2
    broken=$((broken + 1))
    return
  fi
  local head tests failures errors skips
  head=$(grep -m1 '<testsuites' "$xml")
  tests=$(sed -n 's/.* tests="\([0-9]*\)".*/\1/p' <<<"$head")
  failures=$(sed -n 's/.* failures="\([0-9]*\)".*/\1/p' <<<"$head")
  errors=$(sed -n 's/.* errors="\([0-9]*\)".*/\1/p' <<<"$head")
  skips=$(grep -c '<skipped' "$xml" || true)
  local bad=$((failures + errors))
  echo "test-windows: $name: $((tests - bad - skips)) passed, $bad failed, $skips skipped"
  if [ "$bad" -gt 0 ] || [ "$rc" -ne 0 ]; then
    grep -E '^\[  FAILED  \]|Failure|Expected|Which is|Value of|Actual' "$log" | head -n 60 >&2 || true
    [ "$bad" -gt 0 ] || broken=$((broken + 1))
  fi
  passed=$((passed + tests - bad - skips))
  failed=$((failed + bad))
  skipped=$((skipped + skips))
}

run_suite "$BUILD/tests/orvane_core_tests.exe"
run_suite "$BUILD/tests/windows/orvane_windows_tests.exe"

echo "wine: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$broken" -eq 0 ]
