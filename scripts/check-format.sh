#!/bin/sh
# Checks every tracked C/C++ file against .clang-format; lists the files that differ.
# Usage: scripts/check-format.sh [--fix]   (--fix rewrites them in place)
set -eu
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "check-format: $format not found (scripts/install-deps.sh)" >&2; exit 2; }

jobs=$(nproc 2>/dev/null || echo 2)
files=$(git ls-files -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp')
if [ "${1:-}" = "--fix" ]; then
  echo "$files" | xargs -P "$jobs" -n 16 "$format" -i
  exit 0
fi

# shellcheck disable=SC2016  # the inner script expands its own arguments
differ=$(echo "$files" | xargs -P "$jobs" -n 1 sh -c '"$0" --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' \
  "$format" | sort)
if [ -n "$differ" ]; then
  echo "check-format: $(echo "$differ" | wc -l) file(s) differ from .clang-format (run 'make format'):" >&2
  echo "$differ" | sed 's/^/  /' >&2
  exit 1
fi
echo "check-format: $(echo "$files" | wc -l) files match .clang-format"
