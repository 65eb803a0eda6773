# Node.js for the page's build, sourced by scripts/setup.sh (and its test).
#
# The page's locked Vite needs Node.js NODE_MIN or later. A machine whose own node is
# that recent keeps using it. Otherwise (Debian 12's nodejs is 18) the Node.js and npm
# pinned by scripts/node/package-lock.json are fetched from the npm registry, where they
# are published as packages, into .tools/node; the Makefile puts its bin folder first
# on PATH. Fetching needs some npm: Debian's own (nodejs npm) serves for that.

NODE_MIN=20.19.0
NODE_TOOLS=.tools/node
NODE_TOOLS_BIN=$NODE_TOOLS/node_modules/.bin

# 0 when the version text $1 ("v20.19.0", "20.19.0") is at least NODE_MIN.
version_at_least_min() {
  local have=${1#v} IFS=.
  local -a h=($have) m=($NODE_MIN)
  local i
  for i in 0 1 2; do
    local a=${h[i]:-0} b=${m[i]:-0}
    a=${a%%[!0-9]*}; a=${a:-0}
    if ((10#$a > 10#$b)); then return 0; fi
    if ((10#$a < 10#$b)); then return 1; fi
  done
  return 0
}

# The machine's own node and npm, ahead of any fetched one.
own_node_version() {
  local path
  path=$(PATH=${PATH//"$PWD/$NODE_TOOLS_BIN":/} command -v node) || return 1
  "$path" --version 2>/dev/null
}

node_suitable() {
  local version
  version=$(own_node_version) || return 1
  version_at_least_min "$version" && PATH=${PATH//"$PWD/$NODE_TOOLS_BIN":/} command -v npm >/dev/null
}

node_fetched() {
  [ -x "$NODE_TOOLS_BIN/node" ] && [ -x "$NODE_TOOLS_BIN/npm" ] &&
    cmp -s scripts/node/package-lock.json "$NODE_TOOLS/package-lock.json" &&
    version_at_least_min "$("$NODE_TOOLS_BIN/node" --version 2>/dev/null)"
}

# Makes `node` and `npm` on PATH recent enough, or says why not and what to do.
ensure_node() {
  if node_suitable; then return 0; fi
  if ! node_fetched; then
    local found
    found=$(own_node_version || echo "no Node.js")
    if ! command -v npm >/dev/null; then
      cat >&2 <<MSG
setup: the page's build needs Node.js $NODE_MIN or later, and this machine has $found
  and no npm to fetch one with. Either install Debian's nodejs and npm
  (sudo apt-get install nodejs npm) and run this again: setup then fetches Node.js
  from the npm registry into $NODE_TOOLS; or install Node.js $NODE_MIN or later
  yourself and put it first on PATH.
MSG
      return 1
    fi
    echo "setup: this machine has $found; the page's build needs Node.js $NODE_MIN or later." \
      "Fetching the pinned one from the npm registry into $NODE_TOOLS"
    rm -rf "$NODE_TOOLS"
    mkdir -p "$NODE_TOOLS"
    cp scripts/node/package.json scripts/node/package-lock.json "$NODE_TOOLS/"
    if ! (cd "$NODE_TOOLS" && npm ci --no-audit --no-fund --loglevel=error); then
      rm -rf "$NODE_TOOLS"
      echo "setup: fetching Node.js failed; install Node.js $NODE_MIN or later yourself and put it first on PATH" >&2
      return 1
    fi
  fi
  export PATH="$PWD/$NODE_TOOLS_BIN:$PATH"
  echo "setup: using Node.js $(node --version) from $NODE_TOOLS"
}
