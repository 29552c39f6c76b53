#!/bin/sh
# `make install` lays down exactly the program and its settings file where screen-saver daemons
# look, honouring DESTDIR; scripts/uninstall.sh removes exactly those two files.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/z >/dev/null
installed=$(cd "$work/stage" && find . -type f | sort | tr '\n' ' ')
expected="./opt/z/libexec/xscreensaver/zephyrine ./opt/z/share/xscreensaver/config/zephyrine.xml "
[ "$installed" = "$expected" ] || fail "installed [$installed], expected [$expected]"
[ -x "$work/stage/opt/z/libexec/xscreensaver/zephyrine" ] || fail "the program is not executable"
grep -q '<screensaver name="zephyrine" _label="Zephyrine">' "$work/stage/opt/z/share/xscreensaver/config/zephyrine.xml" ||
    fail "the settings file does not declare the program"
"$work/stage/opt/z/libexec/xscreensaver/zephyrine" -help | grep -q 'usage: zephyrine' || fail "the installed program does not run"

# Files of other programs beside ours stay.
touch "$work/stage/opt/z/libexec/xscreensaver/other" "$work/stage/opt/z/share/xscreensaver/config/other.xml"
"$source/scripts/uninstall.sh" "$work/stage/opt/z" >/dev/null
left=$(cd "$work/stage" && find . -type f | sort | tr '\n' ' ')
[ "$left" = "./opt/z/libexec/xscreensaver/other ./opt/z/share/xscreensaver/config/other.xml " ] ||
    fail "after uninstall: [$left]"
"$source/scripts/uninstall.sh" "$work/stage/opt/z" >/dev/null || fail "a second uninstall failed"

status=0
"$source/scripts/uninstall.sh" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "uninstall without a prefix gave status $status, expected 2"
echo "install and uninstall: ok"
