#!/bin/sh
# The manual page formats without a warning from either formatter and names every option that
# `zephyrine -help` lists.
# Usage: manual_test.sh PAGE PROGRAM
set -eu
page=$1
program=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(mandoc -T lint "$page" 2>&1) || fail "mandoc -T lint: $out"
[ -z "$out" ] || fail "mandoc -T lint: $out"
out=$(groff -ww -man -z "$page" 2>&1) || fail "groff: $out"
[ -z "$out" ] || fail "groff -ww: $out"

options=$("$program" -help | sed -n 's/^  *\(--*[a-z][-a-z]*\).*/\1/p')
[ -n "$options" ] || fail "no options found in -help"
for option in $options; do
    # In the page a dash is written \- ; one- and two-dash spellings are the same option.
    name=${option#-}
    name=${name#-}
    escaped=$(printf '%s' "$name" | sed 's/-/\\\\-/g')
    grep -Eq "^\.(B|BI|BR) (\\\\-)+$escaped( |$)" "$page" || fail "the page does not describe $option"
done
echo "manual page: ok"
