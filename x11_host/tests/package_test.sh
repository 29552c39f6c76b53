#!/bin/sh
# The Debian package, installed into a private root (never this machine's), run the way a
# screen-saver daemon runs it: the command composed from the installed settings file with
# XSCREENSAVER_WINDOW naming a window, and the settings tool's preview (the same command with
# --window-id appended). Both must show the meadow and end on SIGTERM leaving no process behind.
# Then, when an unprivileged user is at hand, the daemon itself activates and deactivates it.
# Usage: package_test.sh BUILD_DIR VERSION PLAIN_WINDOW
set -eu
build=$1
version=$2
plain_window=$3
work=$(mktemp -d)
pids=""
cleanup() {
    # Each is a `timeout` or Xvfb this script started; timeout passes SIGTERM on to what it runs.
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAIL: $*" >&2; exit 1; }
chmod 755 "$work"

# Build and unpack the package.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null || fail "cpack failed"
deb=$(ls "$work"/pkg/zephyrine_*.deb)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "zephyrine_${version}_$arch.deb" ] || fail "package named $(basename "$deb")"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Enhances)" = "xscreensaver" ] || fail "Enhances: $(field Enhances)"
for lib in libc6 libx11-6 libxext6 libxrender1; do
    field Depends | grep -q "$lib" || fail "Depends lacks $lib: $(field Depends)"
done
dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/libexec/xscreensaver/zephyrine
settings=$work/root/usr/share/xscreensaver/config/zephyrine.xml
[ -f "$settings" ] || fail "no settings file"
[ -f "$work/root/usr/share/man/man6/zephyrine.6.gz" ] || fail "no manual page"
file -L "$program" | grep -q ', stripped' || fail "the program is not stripped"
files=$(cd "$work/root" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./usr/libexec/xscreensaver/zephyrine ./usr/share/man/man6/zephyrine.6.gz ./usr/share/xscreensaver/config/zephyrine.xml " ] ||
    fail "the package holds [$files]"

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

"$build/tools/zephyrine-render" --export-pictures "$work/art" >/dev/null
convert "$work/art/129.bmp" "$work/meadow.png"

# A private display, 640x480 so that windows filling it show the frame unscaled.
# Everything started runs under timeout, so nothing outlives a test that is killed outright.
timeout 110 Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids="$pids $!"
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# Any process of the unpacked program, whoever started it.
running() { pgrep -f "^$program" || true; }

# Waits up to TRIES quarter seconds (default 40) for the window to show the Background, allowing
# what the insects and the frame rate cover.
shows_meadow() {
    for _ in $(seq "${2:-40}"); do
        sleep 0.25
        import -window "$1" "$work/shot.png" 2>/dev/null || continue
        differing=$(compare -metric AE "$work/shot.png" "$work/meadow.png" null: 2>&1 || true)
        case "$differing" in '' | *[!0-9]*) continue ;; esac
        [ "$differing" -lt 30720 ] && return 0  # a tenth of the pixels
    done
    echo "last screenshot differs from the Background in [$differing] pixels" >&2
    return 1
}

# SIGTERM to the program itself, as a daemon sends it, not to the timeout that bounds it.
ends_on_sigterm() {
    pid=$(pgrep -P "$2" || true)
    [ -n "$pid" ] || fail "$1: the program is not running"
    kill -TERM "$pid"
    for _ in $(seq 20); do [ -z "$(running)" ] && return 0; sleep 0.1; done
    fail "$1: still running 2 s after SIGTERM: $(running)"
}

# A plain window the test owns, as a daemon's would be.
timeout 110 "$plain_window" 640 480 >"$work/window" &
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
echo "package, saved command and preview: ok"
# The window keeps the last frame; gone, it leaves the bare root for the daemon's turn.
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true

# The daemon itself refuses to run as root; it needs an unprivileged user and a private HOME.
if [ "$(id -u)" -eq 0 ]; then
    if ! id nobody >/dev/null 2>&1; then
        echo "SKIP the daemon: running as root and there is no user 'nobody' to run it as"
        exit 0
    fi
    as_user() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"; }
else
    as_user() { "$@"; }
fi
command -v xscreensaver >/dev/null || fail "the daemon is not installed (scripts/install-deps.sh)"
home=$work/home
mkdir "$home"
cat >"$home/.xscreensaver" <<EOT
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
programs:	"Zephyrine" $program $command \\n\\

EOT
[ "$(id -u)" -eq 0 ] && chown -R nobody "$home"
daemon() { as_user env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin "$@"; }
started=$(date +%s%N)
daemon timeout 60 xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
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
