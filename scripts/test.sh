#!/bin/sh
# Checks the format, lints, checks the include arrows, runs every test of the builds that `make test` has just made, and
# fuzzes the picture readers for a bounded time.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
export JOBS="$jobs"
status=0
run() { echo "== $1"; shift; "$@" || status=1; }
run "format" scripts/check-format.sh
run "lint" scripts/lint.sh
run "include arrows" python3 scripts/check-includes.py
run "native tests" ctest --test-dir build/native --output-on-failure -j "$jobs"
# The X11 and Wayland hosts' tests start their own Xvfb or sway, so they run under the sanitizers too.
run "sanitizer tests" ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L 'portable|x11|wayland'
run "thread sanitizer tests" ctest --test-dir build/tsan --output-on-failure -L threads
run "Windows tests under Wine" ctest --test-dir build/windows --output-on-failure -j 4
# The portable suites and frames under node, and the page of build/web in headless chromium.
run "WebAssembly tests" ctest --test-dir build/wasm-tests --output-on-failure -j "$jobs"
run "fuzzing" scripts/fuzz.sh
exit $status
