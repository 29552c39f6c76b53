#!/bin/sh
# Installs the program, its settings file, its manual page and its MATE entry under PREFIX (DESTDIR honoured) and
# records the directories this created, so scripts/uninstall.sh can remove them when left empty.
# Usage: scripts/install.sh BUILD_DIR PREFIX RECORD
set -eu
if [ $# -ne 3 ] || [ -z "$2" ] || [ -z "$3" ]; then
    echo "usage: $0 BUILD_DIR PREFIX RECORD" >&2
    exit 2
fi
build=$1
prefix=$2
record=$3
root="${DESTDIR:-}$prefix"

# The prefix itself and what the install rules put inside it; never anything above the prefix.
missing=""
[ -d "$root" ] || missing="$root
"
for sub in libexec libexec/xscreensaver share share/xscreensaver share/xscreensaver/config \
    share/man share/man/man6 share/applications share/applications/screensavers; do
    [ -d "$root/$sub" ] || missing="$missing$root/$sub
"
done

cmake --install "$build" --prefix "$prefix"
printf '%s' "$missing" >>"$record"
case "$prefix" in
    /usr) ;;
    *) echo "Note: Debian's screen-saver daemon looks only under /usr; install with PREFIX=/usr for it." ;;
esac
