#!/bin/sh
# `make install` lays down exactly the program, its settings file, its manual page and its MATE
# entry where screen-saver daemons and man look, honouring DESTDIR; scripts/uninstall.sh removes exactly those
# files and the directories the install created, when left empty.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
tree() { (cd "$1" && find . | sort | tr '\n' ' '); }

# A prefix that exists already with one of the directories, which uninstall must leave.
mkdir -p "$work/stage/opt/z/share/man"
record="$work/created"
echo "/elsewhere/libexec" >"$record"
DESTDIR="$work/stage" "$source/scripts/install.sh" "$build" /opt/z "$record" >/dev/null
installed=$(cd "$work/stage" && find . -type f | sort | tr '\n' ' ')
expected="./opt/z/libexec/xscreensaver/zephyrine ./opt/z/share/applications/screensavers/zephyrine.desktop\
 ./opt/z/share/man/man6/zephyrine.6.gz ./opt/z/share/xscreensaver/config/zephyrine.xml "
[ "$installed" = "$expected" ] || fail "installed [$installed], expected [$expected]"
z=$work/stage/opt/z
[ -x "$z/libexec/xscreensaver/zephyrine" ] || fail "the program is not executable"
grep -q '<screensaver name="zephyrine" _label="Zephyrine">' "$z/share/xscreensaver/config/zephyrine.xml" ||
    fail "the settings file does not declare the program"
"$z/libexec/xscreensaver/zephyrine" -help | grep -q 'usage: zephyrine' || fail "the installed program does not run"
gzip -dc "$z/share/man/man6/zephyrine.6.gz" | grep -q '^\.TH ZEPHYRINE 6' || fail "the manual page is not readable"

# Files of other programs beside ours stay, and so do the directories holding them.
touch "$z/libexec/xscreensaver/other"
"$source/scripts/uninstall.sh" "$z" "$record" >/dev/null
left=$(tree "$work/stage")
[ "$left" = ". ./opt ./opt/z ./opt/z/libexec ./opt/z/libexec/xscreensaver ./opt/z/libexec/xscreensaver/other ./opt/z/share ./opt/z/share/man " ] ||
    fail "after uninstall beside another program: [$left]"
rm "$z/libexec/xscreensaver/other"
DESTDIR="$work/stage" "$source/scripts/install.sh" "$build" /opt/z "$record" >/dev/null
"$source/scripts/uninstall.sh" "$z" "$record" >/dev/null
left=$(tree "$work/stage")
[ "$left" = ". ./opt ./opt/z ./opt/z/share ./opt/z/share/man " ] || fail "after uninstall: [$left]"
[ "$(cat "$record")" = "/elsewhere/libexec" ] || fail "the record lost another prefix's line: [$(cat "$record")]"

# Into a prefix that did not exist, uninstall leaves nothing at all.
DESTDIR="$work/fresh" "$source/scripts/install.sh" "$build" /usr "$record" >/dev/null
"$source/scripts/uninstall.sh" "$work/fresh/usr" "$record" >/dev/null
[ "$(tree "$work/fresh")" = ". " ] || fail "a fresh prefix was left: [$(tree "$work/fresh")]"
"$source/scripts/uninstall.sh" "$work/fresh/usr" "$record" >/dev/null || fail "a second uninstall failed"

for args in "" "$work/stage/opt/z x y"; do
    status=0
    # shellcheck disable=SC2086
    "$source/scripts/uninstall.sh" $args >/dev/null 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "uninstall with [$args] gave status $status, expected 2"
done
echo "install and uninstall: ok"
