#!/bin/sh
# Runs each libFuzzer target of build/fuzz (made by `make fuzz-build`) for a bounded time, side by
# side, from the committed corpus and regressions. Inputs it finds interesting stay in
# build/fuzz/corpus/; an input that makes a target fail is written to build/fuzz/crashes/ and
# belongs in fuzz/regressions/<target>/, where every build replays it.
# Usage: scripts/fuzz.sh   (FUZZ_SECONDS=n per target, default 30)
set -eu
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
targets="picture bmp_file"
mkdir -p build/fuzz/crashes
for target in $targets; do
  program=build/fuzz/fuzz/${target}_fuzz
  [ -x "$program" ] || { echo "fuzz: $program missing (make fuzz-build)" >&2; exit 2; }
  mkdir -p "build/fuzz/corpus/$target"
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/crashes/$target-" \
    "build/fuzz/corpus/$target" "fuzz/corpus/$target" "fuzz/regressions/$target" \
    >"build/fuzz/$target.log" 2>&1 &
  echo $! >"build/fuzz/$target.pid"
done

status=0
for target in $targets; do
  if wait "$(cat "build/fuzz/$target.pid")"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build/fuzz/$target.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "build/fuzz/$target.log")
    echo "fuzz $target: $runs runs in ${seconds} s ($rate a second), no failure"
  else
    status=1
    tail -n 40 "build/fuzz/$target.log"
    echo "fuzz $target: FAILED; the input is in build/fuzz/crashes/ (copy it to fuzz/regressions/$target/)" >&2
  fi
  rm -f "build/fuzz/$target.pid"
done
exit $status
