#!/bin/sh
# Checks every tracked C/C++ file against .clang-format; lists the files that differ.
# Usage: scripts/check-format.sh [--fix]   (--fix rewrites them in place)
set -eu
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "check-format: $format not found (scripts/install-deps.sh)" >&2; exit 2; }

files=$(git ls-files -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp')
if [ "${1:-}" = "--fix" ]; then
  # shellcheck disable=SC2086
  printf '%s\n' $files | xargs -P "$(nproc 2>/dev/null || echo 2)" -n 16 "$format" -i
  exit 0
fi

differ=""
for f in $files; do
  "$format" --dry-run -Werror "$f" >/dev/null 2>&1 || differ="$differ $f"
done
if [ -n "$differ" ]; then
  count=$(echo $differ | wc -w)
  echo "check-format: $count file(s) differ from .clang-format (run 'make format'):" >&2
  printf '  %s\n' $differ >&2
  exit 1
fi
echo "check-format: $(echo $files | wc -w) files match .clang-format"
