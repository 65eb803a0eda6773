#!/usr/bin/env bash
# Installs what building and testing Orvane needs: the Debian packages of
# scripts/packages.txt (when they are missing), a Node.js recent enough for the page's
# build (when the machine's own is missing or too old) and the page's npm packages,
# pinned by page/package-lock.json.
#   scripts/setup.sh          what building and running need
#   scripts/setup.sh --test   and what the tests need
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/node-setup.sh

groups=(build)
if [ "${1:-}" = "--test" ]; then
  groups+=(test windows)
fi
mapfile -t wanted < <(scripts/packages.sh "${groups[@]}")
# Debian's Node.js is only a way to fetch a recent one, and only needed when there is none.
if ! node_suitable && ! node_fetched && ! command -v npm >/dev/null; then
  wanted+=(nodejs npm)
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

ensure_node

# npm ci only when page/node_modules does not hold what the lock file pins: a successful
# install leaves the lock file's hash behind, and every package the lock names must be
# there (optional ones may be left out by npm, when they are for another platform).
stamp=page/node_modules/.orvane-lock-sha256
lock_hash=$(sha256sum page/package-lock.json | cut -d' ' -f1)
packages_present() {
  node -e '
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
