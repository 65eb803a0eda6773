#!/usr/bin/env bash
# scripts/node-setup.sh: which Node.js the page's build gets. Every case runs in a
# throw-away folder with a PATH of its own holding stand-in node and npm programs.
#   tests/setup/node_setup_test.sh SOURCE_DIR
set -euo pipefail
src="$(cd "$1" && pwd)"
tmp="$(mktemp -d /tmp/orvane-node-setup.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "node setup test: $*" >&2; exit 1; }

# The version rule.
(
  . "$src/scripts/node-setup.sh"
  for v in v20.19.0 v20.20.2 v22.0.0 v100.1.0 20.19.0; do version_at_least_min "$v" || fail "$v counted as too old"; done
  for v in v18.20.4 v20.18.9 v19.99.99 v9.0.0; do ! version_at_least_min "$v" || fail "$v counted as recent enough"; done
)

# A folder holding the scripts, and a bin folder holding only the tools they use and
# the stand-ins a case puts there.
case_dir() {
  local dir="$tmp/$1"
  mkdir -p "$dir/scripts/node" "$dir/bin"
  cp "$src/scripts/node-setup.sh" "$dir/scripts/"
  cp "$src/scripts/node/package.json" "$src/scripts/node/package-lock.json" "$dir/scripts/node/"
  for tool in bash sh cat chmod cmp cp mkdir rm env; do ln -s "$(command -v "$tool")" "$dir/bin/$tool"; done
  echo "$dir"
}
stand_in() { # FILE VERSION-TEXT
  printf '#!/bin/sh\necho %s\n' "$2" > "$1"
  chmod +x "$1"
}
run_case() { # DIR: ensure_node there; its output in DIR/out, its status echoed
  local dir=$1
  (cd "$dir" && PATH="$dir/bin" bash -c '. scripts/node-setup.sh; ensure_node || exit 1; echo "PATH=$PATH"; node --version' \
    >"$dir/out" 2>&1) && echo ok || echo failed
}

# A recent node with npm: used as it is, nothing fetched.
dir=$(case_dir recent)
stand_in "$dir/bin/node" v20.19.0
stand_in "$dir/bin/npm" 10.0.0
[ "$(run_case "$dir")" = ok ] || fail "a recent node was refused: $(cat "$dir/out")"
grep -qx v20.19.0 "$dir/out" || fail "the machine's node was not the one used: $(cat "$dir/out")"
[ ! -e "$dir/.tools" ] || fail "something was fetched beside a recent node"

# Debian 12's node 18 without npm: refused, with the way out.
dir=$(case_dir old-no-npm)
stand_in "$dir/bin/node" v18.20.4
[ "$(run_case "$dir")" = failed ] || fail "node 18 without npm was accepted"
grep -q "needs Node.js 20.19.0 or later, and this machine has v18.20.4" "$dir/out" || fail "no reason given: $(cat "$dir/out")"
grep -q "sudo apt-get install nodejs npm" "$dir/out" || fail "no way out given: $(cat "$dir/out")"

# No node at all, no npm: the same.
dir=$(case_dir none)
[ "$(run_case "$dir")" = failed ] || fail "no node was accepted"
grep -q "this machine has no Node.js" "$dir/out" || fail "no reason given: $(cat "$dir/out")"

# Node 18 with its npm: the pinned node is fetched with that npm (a stand-in that lays
# out what npm ci would) and comes first on PATH.
dir=$(case_dir old-with-npm)
stand_in "$dir/bin/node" v18.20.4
cat > "$dir/bin/npm" <<'NPM'
#!/bin/sh
[ "$1" = ci ] || exit 1
[ -f package-lock.json ] || exit 1
mkdir -p node_modules/.bin
printf '#!/bin/sh\necho v20.20.2\n' > node_modules/.bin/node
printf '#!/bin/sh\necho 10.9.4\n' > node_modules/.bin/npm
chmod +x node_modules/.bin/node node_modules/.bin/npm
NPM
chmod +x "$dir/bin/npm"
[ "$(run_case "$dir")" = ok ] || fail "node 18 with npm did not fetch: $(cat "$dir/out")"
grep -qx v20.20.2 "$dir/out" || fail "the fetched node is not the one used: $(cat "$dir/out")"
grep -q "^PATH=$dir/.tools/node/node_modules/.bin:" "$dir/out" || fail "the fetched node is not first on PATH: $(cat "$dir/out")"
# Run again: what was fetched is used, nothing fetched anew.
rm "$dir/bin/npm"
[ "$(run_case "$dir")" = ok ] || fail "the fetched node was not kept: $(cat "$dir/out")"
grep -qx v20.20.2 "$dir/out" || fail "the kept node is not the one used: $(cat "$dir/out")"
echo "node setup test: passed"
