#!/bin/sh
# Removes what `make install` put under the prefix given (DESTDIR already prepended), and nothing else.
# Usage: scripts/uninstall.sh PREFIX
set -eu
if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi
for f in "$1/libexec/xscreensaver/zephyrine" "$1/share/xscreensaver/config/zephyrine.xml"; do
    if [ -e "$f" ] || [ -L "$f" ]; then
        rm -f "$f"
        echo "Removed $f"
    fi
done
