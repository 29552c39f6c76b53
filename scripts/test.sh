#!/bin/sh
# Runs every test of the three builds that `make test` has just made.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
status=0
run() { echo "== $1"; shift; "$@" || status=1; }
run "native tests" ctest --test-dir build/native --output-on-failure -j "$jobs"
run "sanitizer tests" ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L portable
run "thread sanitizer tests" ctest --test-dir build/tsan --output-on-failure -L threads
run "Windows tests under Wine" ctest --test-dir build/windows --output-on-failure -j 4
exit $status
