#!/bin/sh
# Removes what `make install` put under the prefix given (DESTDIR already prepended), and nothing
# else: the four files, then the directories that install recorded as created, when left empty.
# Usage: scripts/uninstall.sh PREFIX [RECORD]
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ -z "$1" ]; then
    echo "usage: $0 PREFIX [RECORD]" >&2
    exit 2
fi
root=${1%/}
record=${2:-}
for f in "$root/libexec/xscreensaver/zephyrine" "$root/share/xscreensaver/config/zephyrine.xml" \
    "$root/share/man/man6/zephyrine.6.gz" "$root/share/applications/screensavers/zephyrine.desktop"; do
    if [ -e "$f" ] || [ -L "$f" ]; then
        rm -f "$f"
        echo "Removed $f"
    fi
done
[ -n "$record" ] && [ -f "$record" ] || exit 0

# Deepest first, so a parent is empty once its children are gone. A directory still in use stays
# recorded for a later uninstall; other prefixes' lines stay too.
kept=$(mktemp)
trap 'rm -f "$kept"' EXIT
exec 3>&1
sort -u "$record" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f 2- | while IFS= read -r d; do
    case "$d" in
        "$root" | "$root"/*)
            if [ -d "$d" ] && rmdir "$d" 2>/dev/null; then echo "Removed $d/" >&3; fi
            if [ -d "$d" ]; then echo "$d"; fi ;;
        *) echo "$d" ;;
    esac
done >"$kept"
cat "$kept" >"$record"
