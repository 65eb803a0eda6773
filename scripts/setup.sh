#!/usr/bin/env bash
# Installs what building and testing Orvane needs: the Debian packages below (when they
# are missing) and the page's npm packages, pinned by page/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-webengine-dev
  qt6-webchannel-dev qtkeychain-qt6-dev libsecret-1-0 nlohmann-json3-dev libgtest-dev
  libgmock-dev libgl1-mesa-dri fonts-dejavu-core xdg-utils)
TEST_PACKAGES=(xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools trayer xdotool imagemagick)
# Extra package groups, one file per group: scripts/packages-*.txt (one name a line).
EXTRA_PACKAGES=()
for list in scripts/packages-*.txt; do
  [ -f "$list" ] || continue
  while read -r name; do
    [ -n "$name" ] && [ "${name#\#}" = "$name" ] && EXTRA_PACKAGES+=("$name")
  done < "$list"
done

wanted=("${BUILD_PACKAGES[@]}")
if [ "${1:-}" = "--test" ]; then
  wanted+=("${TEST_PACKAGES[@]}" "${EXTRA_PACKAGES[@]}")
fi

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "setup: these Debian packages are missing; install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

# npm ci only when the installed packages do not match the lock file.
if [ ! -f page/node_modules/.package-lock.json ] ||
   ! cmp -s <(sed -n '/"packages"/,$p' page/package-lock.json | tail -n +2) \
             <(sed -n '/"packages"/,$p' page/node_modules/.package-lock.json | tail -n +2) 2>/dev/null; then
  (cd page && npm ci --no-audit --no-fund)
fi
