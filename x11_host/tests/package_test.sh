#!/bin/sh
# The Debian package, checked as Debian checks packages (lintian, the hardening of the program, the
# licence and changelog it carries), then installed into a private root (never this machine's) and
# run the way a screen-saver daemon runs it: the command composed from the installed settings file
# with XSCREENSAVER_WINDOW naming a window, and the settings tool's preview (the same command with
# --window-id appended). Both must show the meadow and end on SIGTERM leaving no process behind.
# Then, when an unprivileged user is at hand, the daemon itself activates and deactivates it.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION PLAIN_WINDOW
set -eu
build=$1
source=$2
version=$3
plain_window=$4
# shellcheck source=x11_host/tests/package_lib.sh
. "$(dirname "$0")/package_lib.sh"
start_test

build_package "$build"
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "zephyrine_${version}_$arch.deb" ] || fail "package named $(basename "$deb")"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Enhances)" = "xscreensaver, mate-screensaver" ] || fail "Enhances: $(field Enhances)"
for lib in libc6 libx11-6 libxext6 libxrender1; do
    field Depends | grep -q "$lib" || fail "Depends lacks $lib: $(field Depends)"
done
settings=$work/root/usr/share/xscreensaver/config/zephyrine.xml
doc=$work/root/usr/share/doc/zephyrine
files=$(cd "$work/root" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./usr/libexec/xscreensaver/zephyrine ./usr/share/applications/screensavers/zephyrine.desktop\
 ./usr/share/doc/zephyrine/changelog.gz ./usr/share/doc/zephyrine/copyright ./usr/share/man/man6/zephyrine.6.gz\
 ./usr/share/xscreensaver/config/zephyrine.xml " ] || fail "the package holds [$files]"
check_as_debian "$deb" "$program"

# The licence as LICENSE states it, in Debian's machine-readable form.
python3 - "$doc/copyright" "$source/LICENSE" <<'PY' || fail "the copyright file does not carry LICENSE"
import sys
fields, body = {}, []
lines = open(sys.argv[1]).read().split("\n")
for line in lines:
    if line.startswith(" "): body.append("" if line == " ." else line[1:])
    elif ":" in line: key, _, value = line.partition(":"); fields[key] = value.strip()
license = open(sys.argv[2]).read().split("\n")
assert fields["Format"] == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", fields
assert fields["Files"] == "*" and fields["License"] == "Expat", fields
assert "Copyright (c) " + fields["Copyright"] in license, fields["Copyright"]
text = license[license.index("Copyright (c) " + fields["Copyright"]) + 2:]
while text and not text[-1]: text.pop()
assert body == text, body
PY
gzip -dc "$doc/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] || fail "the changelog's newest entry is not $version"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer)" = "$(field Maintainer)" ] ||
    fail "the changelog is signed by $(dpkg-parsechangelog -l "$work/changelog" -S Maintainer), not the Maintainer"

# The command the settings tool saves with "Show frame rate" ticked and the sliders at their defaults.
command=$(python3 - "$settings" <<'PY'
import sys, xml.etree.ElementTree as ET
words = []
for e in ET.parse(sys.argv[1]).getroot():
    if e.tag == "command": words.append(e.get("arg"))
    elif e.tag == "number": words.append(e.get("arg").replace("%", e.get("default")))
    elif e.tag == "boolean" and e.get("arg-set"): words.append(e.get("arg-set"))
print(" ".join(words))
PY
)
case "$command" in --root*-fps*) ;; *) fail "composed command [$command]" ;; esac

meadow_picture "$build"
start_xvfb 170

# SIGTERM to the program itself, as a daemon sends it, not to the timeout that bounds it.
ends_on_sigterm() {
    pid=$(pgrep -P "$2" || true)
    [ -n "$pid" ] || fail "$1: the program is not running"
    kill -TERM "$pid"
    for _ in $(seq 20); do [ -z "$(running)" ] && return 0; sleep 0.1; done
    fail "$1: still running 2 s after SIGTERM: $(running)"
}

# A plain window the test owns, as a daemon's would be.
timeout 170 "$plain_window" 640 480 >"$work/window" &
window_pid=$!
pids="$pids $window_pid"
for _ in $(seq 50); do [ -s "$work/window" ] && break; sleep 0.1; done
window=$(cat "$work/window")
[ -n "$window" ] || fail "the test window did not appear"

# shellcheck disable=SC2086
XSCREENSAVER_WINDOW=$window timeout 60 $program $command >"$work/saver.log" 2>&1 &
saver=$!
pids="$pids $saver"
shows_meadow "$window" || fail "saved command: no meadow ($(cat "$work/saver.log"))"
ends_on_sigterm "saved command" "$saver"

# shellcheck disable=SC2086
timeout 60 $program $command --window-id "$window" >"$work/preview.log" 2>&1 &
preview=$!
pids="$pids $preview"
shows_meadow "$window" || fail "preview: no meadow ($(cat "$work/preview.log"))"
ends_on_sigterm "preview" "$preview"

# The packaged program, hardened and stripped, draws the very frame the renderer composes.
"$build/tools/zephyrine-render" --seed 7 --frames 40 --out "$work/frame40.png" >/dev/null
timeout 60 "$program" -seed 7 -frames 40 --window-id "$window" >"$work/frame.log" 2>&1 &
exact=$!
pids="$pids $exact"
shows "$window" "$work/frame40.png" 1 || fail "the packaged program's frame 40 is not the renderer's"
ends_on_sigterm "frame 40" "$exact"
echo "package, saved command, preview and frame 40: ok"
# The window keeps the last frame; gone, it leaves the bare root for the daemon's turn.
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true

# The daemon, set up as the README tells a user: exactly its lines in ~/.xscreensaver, the program
# where the package puts it. The daemon refuses to run as root; it needs an unprivileged user and
# a private HOME.
if [ "$(id -u)" -eq 0 ]; then
    if ! id nobody >/dev/null 2>&1; then
        echo "SKIP the daemon: running as root and there is no user 'nobody' to run it as"
        exit 0
    fi
    as_user="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups"
else
    as_user=""
fi
command -v xscreensaver >/dev/null || fail "the daemon is not installed (scripts/install-deps.sh)"
if ! with_package_mounted true 2>/dev/null; then
    echo "SKIP the daemon: no private mount namespace here (neither root nor user namespaces)"
    exit 0
fi
home=$work/home
mkdir "$home"
cat >"$home/.xscreensaver" <<'EOT'
mode:		one
selected:	0
programs:	\
  zephyrine --root \n\

EOT
[ "$(id -u)" -eq 0 ] && chown -R nobody "$home"
# shellcheck disable=SC2086  # $as_user is a command and its options
daemon() { $as_user env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin "$@"; }
started=$(date +%s%N)
# shellcheck disable=SC2086
with_package_mounted $as_user env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
    timeout 60 xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
pids="$pids $!"
ready=""
for _ in $(seq 50); do
    daemon timeout 5 xscreensaver-command -time >/dev/null 2>&1 && ready=1 && break
    sleep 0.1
done
[ -n "$ready" ] || fail "the daemon did not start: $(cat "$work/daemon.log")"
shows_meadow root 1 2>/dev/null && fail "the meadow shows before the daemon activates"
daemon timeout 5 xscreensaver-command -activate >/dev/null
shows_meadow root || fail "daemon: no meadow ($(cat "$work/daemon.log"))"
[ -n "$(running)" ] || fail "daemon: the meadow shows but the program is not running"
daemon timeout 5 xscreensaver-command -deactivate >/dev/null
for _ in $(seq 30); do [ -z "$(running)" ] && break; sleep 0.1; done
[ -z "$(running)" ] || fail "daemon: the program still runs 3 s after deactivation"
daemon timeout 5 xscreensaver-command -exit >/dev/null 2>&1 || true
echo "the daemon ran it and ended it: ok ($(( ($(date +%s%N) - started) / 1000000 )) ms)"
