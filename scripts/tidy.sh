#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy) over the program's own sources: the files under
# src/ in BUILD_DIR's compile database, so the Linux build's sources (the Windows ones are
# built only by the cross build). A source that passed is checked again only when it, its
# compile command, a header under src/, .clang-tidy or clang-tidy itself changed.
#
#   scripts/tidy.sh BUILD_DIR          (JOBS=n runs n at a time; default: every core)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: scripts/tidy.sh BUILD_DIR}"
build="$(cd "$build" && pwd)"
tidy="${CLANG_TIDY:-clang-tidy-14}"
jobs="${JOBS:-$(nproc)}"
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "tidy: $db is missing: configure the build first (make build)" >&2; exit 1; }
command -v "$tidy" >/dev/null || { echo "tidy: $tidy is missing (scripts/setup.sh installs it)" >&2; exit 1; }

stamps="$build/tidy"
mkdir -p "$stamps"
# What every source's result depends on besides itself: the checks, the tool, our headers.
common="$({ cat "$root/.clang-tidy"; "$tidy" --version; cd "$root" && git ls-files -z 'src/*.hpp' |
  xargs -0 sha256sum; } | sha256sum | cut -d' ' -f1)"

# One line per source: "<key> <file>", the key covering the source and its compile command.
node -e '
  const fs = require("fs");
  const crypto = require("crypto");
  const [db, root, common] = process.argv.slice(1);
  const src = root + "/src/";
  for (const entry of JSON.parse(fs.readFileSync(db, "utf8"))) {
    const file = entry.file.startsWith("/") ? entry.file : entry.directory + "/" + entry.file;
    if (!file.startsWith(src)) continue;
    const key = crypto.createHash("sha256").update(common).update(entry.command ?? JSON.stringify(entry.arguments))
      .update(fs.readFileSync(file)).digest("hex");
    console.log(key + " " + file);
  }' "$db" "$root" "$common" > "$stamps/wanted"

todo="$stamps/todo"
: > "$todo"
while read -r key file; do
  [ -f "$stamps/$key" ] || printf '%s %s\n' "$key" "$file" >> "$todo"
done < "$stamps/wanted"
total=$(wc -l < "$stamps/wanted")
count=$(wc -l < "$todo")
echo "tidy: $count of $total sources to check"
[ "$count" -gt 0 ] || exit 0

# Each source alone; a stamp marks one that passed. The output of those that failed
# is shown once all have run.
check_one() {
  local key="$1" file="$2" out
  if out="$("$tidy" -p "$build" --quiet "$file" 2>&1)"; then
    : > "$stamps/$key"
  else
    # Without clang's count of the warnings it hid in headers that are not ours.
    printf '%s\n' "$out" | grep -v -E '^[0-9]+ warnings? generated\.$' > "$stamps/failed-$key.txt"
    return 1
  fi
}
export -f check_one
export tidy build stamps
rm -f "$stamps"/failed-*.txt
status=0
xargs -P "$jobs" -L 1 bash -c 'check_one "$0" "$1"' < "$todo" || status=$?
if [ "$status" -ne 0 ]; then
  cat "$stamps"/failed-*.txt >&2
  echo "tidy: $(ls "$stamps"/failed-*.txt | wc -l) source(s) failed" >&2
  exit 1
fi
echo "tidy: every source passed"
