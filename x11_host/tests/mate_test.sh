#!/bin/sh
# MATE's screen saver (Debian's mate-screensaver) shows the meadow from the package's entry alone:
# with mode "single" and the theme screensavers-zephyrine set in its settings, activation runs
# the program and deactivation ends it. The daemon runs only programs in the folders it knows,
# /usr/libexec/xscreensaver among them, so the unpacked package's folder is mounted there in a
# private mount namespace; this machine's own files stay as they are. It runs on a private Xvfb
# with a private session bus, settings store and HOME.
# Usage: mate_test.sh BUILD_DIR
set -eu
build=$1
# shellcheck source=x11_host/tests/package_lib.sh
. "$(dirname "$0")/package_lib.sh"
start_test

for tool in mate-screensaver mate-screensaver-command dbus-run-session gsettings unshare; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done
build_package "$build"
entry=$work/root/usr/share/applications/screensavers/zephyrine.desktop
[ "$(grep '^Exec=' "$entry")" = "Exec=/usr/libexec/xscreensaver/zephyrine -root" ] ||
    fail "the entry runs [$(grep '^Exec=' "$entry")]"
desktop-file-validate --no-hints "$entry" || fail "the entry is not a valid desktop entry"

if ! with_package_mounted true 2>/dev/null; then
    echo "SKIP: no private mount namespace here (neither root nor user namespaces), so the daemon"
    echo "      cannot find the unpacked program where it looks"
    exit 0
fi

meadow_picture "$build"
start_xvfb 110
mkdir -m 700 "$work/home" "$work/runtime"
# Runs inside the namespace and the session, with this script's helpers.
cat >"$work/daemon.sh" <<'EOT'
set -eu
. "$LIB"
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver themes "['screensavers-zephyrine']"
gsettings set org.mate.screensaver lock-enabled false
timeout 90 mate-screensaver --no-daemon --debug >"$work/daemon.log" 2>&1 &
for _ in $(seq 50); do
    timeout 5 mate-screensaver-command --query >/dev/null 2>&1 && break
    sleep 0.1
done
timeout 5 mate-screensaver-command --query | grep -q 'is inactive' || fail "the daemon did not start"
shows_meadow root 1 2>/dev/null && fail "the meadow shows before the daemon activates"
timeout 5 mate-screensaver-command --activate >/dev/null
shows_meadow root || fail "no meadow: $(grep -i -E 'job|theme' "$work/daemon.log" | tail -5)"
[ -n "$(running)" ] || fail "the meadow shows but the program is not running"
timeout 5 mate-screensaver-command --deactivate >/dev/null
for _ in $(seq 30); do [ -z "$(running)" ] && break; sleep 0.1; done
[ -z "$(running)" ] || fail "the program still runs 3 s after deactivation"
timeout 5 mate-screensaver-command --exit >/dev/null 2>&1 || true
EOT
status=0
with_package_mounted env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_DIRS="$work/root/usr/share:/usr/share" XDG_CURRENT_DESKTOP=MATE work="$work" LIB="$(cd "$(dirname "$0")" && pwd)/package_lib.sh" \
    timeout 100 dbus-run-session -- sh "$work/daemon.sh" >"$work/session.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "MATE's screen saver: $(grep -v -E 'dbus-daemon|SpiRegistry' "$work/session.log")"
echo "MATE's screen saver ran it and ended it: ok"
