#!/bin/sh
# Runs clang-tidy with .clang-tidy over the project's own sources, in parallel, and fails on any
# finding. The native build's compile database covers the portable core, the tools and the Linux
# hosts; the Windows build's covers the saver, the installer and the framework, read with the
# mingw-w64 C++ headers; the WebAssembly build's covers what only emscripten builds (the web
# module's interface), read as em++ reads it. Generated sources under the build folders are left out.
# Usage: scripts/lint.sh [--style]   (after `make native windows web`; JOBS=n sets the parallelism)
# --style rewrites the tree into the house style instead (make style): the braces .clang-tidy asks
# for, from clang-tidy's own fixes of every file applied once each, then .clang-format over every
# tracked file. Names are not rewritten; the lint reports them.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
tidy=${CLANG_TIDY:-clang-tidy}
apply=${CLANG_APPLY_REPLACEMENTS:-clang-apply-replacements}
mode=${1:-lint}
case $mode in lint|--style) ;; *) echo "usage: $0 [--style]" >&2; exit 2 ;; esac
tools=$tidy
[ "$mode" = --style ] && tools="$tidy $apply"
tools="$tools em++"
for tool in $tools; do
  command -v "$tool" >/dev/null || { echo "lint: $tool not found (scripts/install-deps.sh)" >&2; exit 2; }
done
for db in build/native build/windows build/wasm-simd; do
  [ -f "$db/compile_commands.json" ] || { echo "lint: $db/compile_commands.json missing (make native windows web)" >&2; exit 2; }
done

# Lines of "<database> <file>": project files only, each once (the core is compiled by every build,
# and read from the native one).
list=$(mktemp)
out=$(mktemp -d)
trap 'rm -rf "$list" "$out"' EXIT
python3 - "$root" >"$list" <<'EOF'
import json, os, sys
root = sys.argv[1]
seen = set()
for db in ("build/native", "build/windows", "build/wasm-simd"):
    for entry in json.load(open(os.path.join(root, db, "compile_commands.json"))):
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        rel = os.path.relpath(path, root)
        if rel.startswith("..") or rel.startswith("build" + os.sep) or rel in seen:
            continue
        seen.add(rel)
        print(db, rel)
EOF

# The mingw-w64 C++ library headers, which clang does not find by itself for the cross compiler.
mingw_cxx=""
for dir in $(echo | x86_64-w64-mingw32-g++-posix -E -x c++ - -v 2>&1 | sed -n 's|^ \(/.*/include/c++[^ ]*\)$|\1|p'); do
  mingw_cxx="$mingw_cxx --extra-arg-before=-isystem$dir"
done

# The target, system root and defines em++ adds to every compile itself, so they are not in its
# database. Its -mllvm options are for the code generator, which clang-tidy does not run.
wasm_flags=$(em++ --cflags | python3 -c '
import shlex, sys
words = shlex.split(sys.stdin.read())
kept = [w for i, w in enumerate(words) if w != "-mllvm" and (i == 0 or words[i - 1] != "-mllvm")]
print(" ".join("--extra-arg-before=" + w for w in kept))')

export tidy out mingw_cxx wasm_flags mode
header_filter="^$root/(render|insects|scene|pictures|bmp|cli|host|saver|setup|winfw|tools|bench|x11_host|wayland_host|web|fuzz|tests)/"
export header_filter
# -Wno-error: the compiler's own warnings come through as checks, so that WarningsAsErrors fails on
# them and a justified NOLINT can silence one.
# The analyzer's path search is most of the cost, so it reads only the code that ships: the core,
# the Linux hosts, the web module and the Windows programs. Tests (where it costs up to a minute a
# file in the test framework's macros), the development tools, the bench and the fuzz glue get
# bugprone and performance only.
# shellcheck disable=SC2016  # the inner script expands its own variables
xargs -P "$jobs" -L 1 sh -c '
  db=$0; file=$1; extra=""
  name=$(echo "$file" | tr / _)
  case $file in */tests/*|tools/*|bench/*|fuzz/*) extra="--checks=-clang-analyzer-*" ;; esac
  # Each file'"'"'s fixes go to a file of their own, so that a header several files include is fixed once.
  [ "$mode" = --style ] && extra="--checks=-*,readability-braces-around-statements --export-fixes=$out/$name.yaml"
  [ "$db" = build/windows ] && extra="$extra $mingw_cxx"
  [ "$db" = build/wasm-simd ] && extra="$extra $wasm_flags"
  # The module is single-threaded, so em++ builds it without guards on function statics
  # (-fno-threadsafe-statics), and then this check reports every such static in a header.
  [ "$db" = build/wasm-simd ] && [ "$mode" = lint ] && extra="$extra --checks=-bugprone-dynamic-static-initializers"
  log="$out/$name.log"
  # shellcheck disable=SC2086
  if ! "$tidy" -p "$db" --quiet --extra-arg=-Wno-error --header-filter="$header_filter" $extra "$file" >"$log" 2>&1; then
    echo "$file" >>"$log"; mv "$log" "$log.failed"
  fi
' <"$list"

if [ "$mode" = --style ]; then
  "$apply" "$out"
  scripts/check-format.sh --fix
  echo "lint: the house style applied to $(wc -l <"$list") files; review with git diff"
  exit 0
fi

failed=$(find "$out" -name '*.failed' | wc -l)
if [ "$failed" -gt 0 ]; then
  for f in "$out"/*.failed; do
    grep -v 'warnings\? \(and [0-9]* errors\? \)\?generated\.$' "$f" | sed '$d'
  done
  echo "lint: clang-tidy found faults in $failed of $(wc -l <"$list") files" >&2
  exit 1
fi
echo "lint: $(wc -l <"$list") files clean"
