#!/bin/sh
# Runs a Linux program's -help and -version with standard output on a full device: each must say so
# on standard error and exit 1. With a working output both exit 0.
# Usage: help_output.sh PROGRAM
set -u
program=$1
failures=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for option in -help -version; do
  "$program" "$option" >/dev/null 2>"$err"
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: $program $option > /dev/null: exit $status: $(cat "$err")"
    failures=$((failures + 1))
  fi
  "$program" "$option" >/dev/full 2>"$err"
  status=$?
  if [ "$status" -ne 1 ] || ! grep -q "cannot write the .*: No space left on device" "$err"; then
    echo "FAIL: $program $option > /dev/full: exit $status, standard error: $(cat "$err")"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "ok: $program reports help and version it cannot write"
exit $((failures != 0))
