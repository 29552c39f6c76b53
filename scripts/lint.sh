#!/bin/sh
# Runs clang-tidy with .clang-tidy over the project's own sources, in parallel, and fails on any
# finding. The native build's compile database covers the portable core, the tools and the X11
# host; the Windows build's covers the saver, the installer and the framework, read with the
# mingw-w64 C++ headers. Generated sources under the build folders are left out.
# Usage: scripts/lint.sh [--list]   (after `make native windows`; JOBS=n sets the parallelism;
# --list prints the "<database> <file>" lines it would read, and nothing else)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
tidy=${CLANG_TIDY:-clang-tidy}
command -v "$tidy" >/dev/null || { echo "lint: $tidy not found (scripts/install-deps.sh)" >&2; exit 2; }
for db in build/native build/windows; do
  [ -f "$db/compile_commands.json" ] || { echo "lint: $db/compile_commands.json missing (make native windows)" >&2; exit 2; }
done

# Lines of "<database> <file>": project files only, each once (the core is compiled by both builds,
# and read from the native one).
list=$(mktemp)
out=$(mktemp -d)
trap 'rm -rf "$list" "$out"' EXIT
python3 - "$root" >"$list" <<'EOF'
import json, os, sys
root = sys.argv[1]
seen = set()
for db in ("build/native", "build/windows"):
    for entry in json.load(open(os.path.join(root, db, "compile_commands.json"))):
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        rel = os.path.relpath(path, root)
        if rel.startswith("..") or rel.startswith("build" + os.sep) or rel in seen:
            continue
        seen.add(rel)
        print(db, rel)
EOF
if [ "${1:-}" = "--list" ]; then
  cat "$list"
  exit 0
fi

# The mingw-w64 C++ library headers, which clang does not find by itself for the cross compiler.
mingw_cxx=""
for dir in $(echo | x86_64-w64-mingw32-g++-posix -E -x c++ - -v 2>&1 | sed -n 's|^ \(/.*/include/c++[^ ]*\)$|\1|p'); do
  mingw_cxx="$mingw_cxx --extra-arg-before=-isystem$dir"
done

export tidy out mingw_cxx
header_filter="^$root/(render|insects|scene|pictures|bmp|cli|host|saver|setup|winfw|tools|bench|x11_host|wayland_host|web|fuzz|tests)/"
export header_filter
# -Wno-error: the compiler's own warnings come through as checks, so that WarningsAsErrors fails on
# them and a justified NOLINT can silence one.
# The analyzer's path search is most of the cost, so it reads only the code that ships: the core,
# the X11 host and the Windows programs. Tests (where it costs up to a minute a file in the test
# framework's macros), the development tools, the bench and the fuzz glue get bugprone and
# performance only.
# shellcheck disable=SC2016  # the inner script expands its own variables
xargs -P "$jobs" -L 1 sh -c '
  db=$0; file=$1; extra=""
  case $file in */tests/*|tools/*|bench/*|fuzz/*) extra="--checks=-clang-analyzer-*" ;; esac
  [ "$db" = build/windows ] && extra="$extra $mingw_cxx"
  log="$out/$(echo "$file" | tr / _).log"
  # shellcheck disable=SC2086
  if ! "$tidy" -p "$db" --quiet --extra-arg=-Wno-error --header-filter="$header_filter" $extra "$file" >"$log" 2>&1; then
    echo "$file" >>"$log"; mv "$log" "$log.failed"
  fi
' <"$list"

failed=$(find "$out" -name '*.failed' | wc -l)
if [ "$failed" -gt 0 ]; then
  for f in "$out"/*.failed; do
    grep -v 'warnings\? \(and [0-9]* errors\? \)\?generated\.$' "$f" | sed '$d'
  done
  echo "lint: clang-tidy found faults in $failed of $(wc -l <"$list") files" >&2
  exit 1
fi
echo "lint: $(wc -l <"$list") files clean"
