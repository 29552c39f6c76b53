#!/bin/sh
# Rewrites the tree into the house style: braces where .clang-tidy's rule wants them (clang-tidy's
# own fixes, collected from every file of both builds and applied once each), then every tracked
# C/C++ file through .clang-format. Names are not rewritten: `make lint` reports them.
# Usage: scripts/apply-style.sh   (after `make native windows`; JOBS=n sets the parallelism)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
tidy=${CLANG_TIDY:-clang-tidy}
apply=${CLANG_APPLY_REPLACEMENTS:-clang-apply-replacements}
for tool in "$tidy" "$apply"; do
  command -v "$tool" >/dev/null || { echo "apply-style: $tool not found (scripts/install-deps.sh)" >&2; exit 2; }
done
for db in build/native build/windows; do
  [ -f "$db/compile_commands.json" ] || { echo "apply-style: $db/compile_commands.json missing (make native windows)" >&2; exit 2; }
done

list=$(mktemp)
fixes=$(mktemp -d)
trap 'rm -rf "$list" "$fixes"' EXIT
scripts/lint.sh --list >"$list"

mingw_cxx=""
for dir in $(echo | x86_64-w64-mingw32-g++-posix -E -x c++ - -v 2>&1 | sed -n 's|^ \(/.*/include/c++[^ ]*\)$|\1|p'); do
  mingw_cxx="$mingw_cxx --extra-arg-before=-isystem$dir"
done
export tidy fixes mingw_cxx
header_filter="^$root/[a-z0-9_]+/"
export header_filter
# Each file's fixes go to a file of their own; clang-apply-replacements applies a fix to a header
# that several files include only once.
# shellcheck disable=SC2016  # the inner script expands its own variables
xargs -P "$jobs" -L 1 sh -c '
  db=$0; file=$1; extra=""
  [ "$db" = build/windows ] && extra="$mingw_cxx"
  # shellcheck disable=SC2086
  "$tidy" -p "$db" --quiet --checks="-*,readability-braces-around-statements" --extra-arg=-Wno-error \
    --header-filter="$header_filter" --export-fixes="$fixes/$(echo "$file" | tr / _).yaml" $extra "$file" \
    >/dev/null 2>&1 || true
' <"$list"
"$apply" "$fixes"
scripts/check-format.sh --fix
echo "apply-style: braces and format applied; review with git diff"
