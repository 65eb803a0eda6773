#!/usr/bin/env bash
# Installs what building and testing Orvane needs: the Debian packages below (when they
# are missing) and the page's npm packages, pinned by page/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-declarative-dev
  qt6-webengine-dev qt6-webchannel-dev qtkeychain-qt6-dev libsecret-1-0 nlohmann-json3-dev libgtest-dev
  libgmock-dev libgl1-mesa-dri fonts-dejavu-core xdg-utils clang-format-14 clang-tidy-14)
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

# One query for all of them.
declare -A installed=()
while read -r name want ok state; do
  [ "$want $ok $state" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for pkg in "${wanted[@]}"; do
  [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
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

# npm ci only when page/node_modules does not hold what the lock file pins: a successful
# install leaves the lock file's hash behind, and every package the lock names must be
# there (optional ones may be left out by npm, when they are for another platform).
stamp=page/node_modules/.orvane-lock-sha256
lock_hash=$(sha256sum page/package-lock.json | cut -d' ' -f1)
packages_present() {
  command -v node >/dev/null && node -e '
    const fs = require("fs");
    const lock = JSON.parse(fs.readFileSync("page/package-lock.json", "utf8"));
    const missing = Object.entries(lock.packages ?? {})
      .filter(([where, entry]) => where !== "" && !entry.optional && !entry.link)
      .filter(([where]) => !fs.existsSync(`page/${where}/package.json`));
    process.exit(missing.length === 0 ? 0 : 1);'
}
if [ "$(cat "$stamp" 2>/dev/null)" != "$lock_hash" ] || ! packages_present; then
  rm -f "$stamp"
  (cd page && npm ci --no-audit --no-fund)
  echo "$lock_hash" > "$stamp"
fi
