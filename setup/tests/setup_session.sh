# Shared by Setup's Wine tests. Needs ZEPHYRINE_PACKAGE (the zip), ZEPHYRINE_VERSION, PROBE (probe.exe) and
# STAND_IN (the stand-in program). Gives a private Wine session whose scratch directory $WORK
# holds the unpacked package, and helpers to run Setup and read back what it changed.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/wine/session.sh"

CAPTION="Zephyrine Screen Saver Setup"
FAILED_CAPTION="Zephyrine Setup failed"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

wine_session_start || exit 1
# A test killed on timeout still ends its Xvfb and wineserver: exiting runs the session's EXIT trap.
trap 'exit 1' TERM INT HUP
WORK=$WINE_SESSION_DIR/work
mkdir -p "$WORK"
(cd "$WORK" && cmake -E tar xf "$ZEPHYRINE_PACKAGE") || fail "cannot unpack $ZEPHYRINE_PACKAGE"
SYSTEM32=$WINEPREFIX/drive_c/windows/system32
SYSTEM_INI=$WINEPREFIX/drive_c/windows/system.ini
STARTED_LOG=$WINE_SESSION_DIR/started.log
export ZEPHYRINE_STAND_IN_LOG="Z:$STARTED_LOG"

probe() { timeout 60 wine "$PROBE" "$@"; }

# The stand-in becomes the program that opens .txt files, and with use_stand_in also the
# package's Zephyrine.scr, so their starts land in $STARTED_LOG.
use_stand_in_viewer() {
    cp "$STAND_IN" "$WINEPREFIX/drive_c/windows/viewer.exe"
    timeout 60 wine reg add 'HKCR\txtfile\shell\open\command' /ve /d '"C:\windows\viewer.exe" "%1"' /f \
        >/dev/null || fail "cannot register the stand-in viewer"
}

use_stand_in() {
    cp "$STAND_IN" "$WORK/Zephyrine.scr"
    use_stand_in_viewer
}

screen_saving() {
    timeout 60 wine reg query 'HKCU\Control Panel\Desktop' /v ScreenSaveActive 2>/dev/null |
        tr -d '\r' | awk '$1 == "ScreenSaveActive" { print $3 }'
}

# The value of SCRNSAVE.EXE in system.ini's [boot] section, empty when there is none.
boot_screen_saver() {
    [ -f "$SYSTEM_INI" ] || return 0
    tr -d '\r' <"$SYSTEM_INI" | awk -F= '
        /^\[/ { inBoot = (tolower($0) == "[boot]"); next }
        inBoot && toupper($1) == "SCRNSAVE.EXE" { print substr($0, index($0, "=") + 1) }'
}

# Starts Setup and waits for its dialog; SETUP_PID is the wine process. Setup runs in $WORK, the
# package's folder, unless SETUP_FROM names another working directory.
start_setup() {
    cd "${SETUP_FROM:-$WORK}" || fail "no ${SETUP_FROM:-$WORK}"
    timeout 60 wine "$WORK/Setup.exe" &
    SETUP_PID=$!
    cd - >/dev/null || true
    probe wait "$CAPTION" 30 >/dev/null || fail "the Setup dialog did not appear"
}

# Setup must end by itself, without waiting for what it started, and without crashing; with the
# exit status given (default 0).
expect_setup_ends() {
    local rc waited=0 expected=${1:-0}
    while kill -0 "$SETUP_PID" 2>/dev/null; do
        [ $waited -ge 200 ] && fail "Setup still running 20 s after its dialog ended"
        sleep 0.1
        waited=$((waited + 1))
    done
    wait "$SETUP_PID"
    rc=$?
    [ $rc -eq "$expected" ] || fail "Setup ended with status $rc, not $expected"
}

# "<state of everything Setup may change>", for comparing before and after.
prefix_state() {
    echo "scr: $(md5sum <"$SYSTEM32/Zephyrine.scr" 2>/dev/null || echo none)"
    echo "system.ini: $(md5sum <"$SYSTEM_INI" 2>/dev/null || echo none)"
    echo "ScreenSaveActive: $(screen_saving)"
    echo "started: $(cat "$STARTED_LOG" 2>/dev/null)"
}

# After OK on an installation that cannot succeed: one message box (its C-escaped text in
# $FAILURE_TEXT), dismissed with its OK button; then Setup ends with status 1.
expect_failure() {
    probe wait "$FAILED_CAPTION" 30 >/dev/null || fail "$1: no failure message"
    FAILURE_TEXT=$(probe controls "$FAILED_CAPTION" | tr -d '\r' | grep '^control -1 Static ' | sed 's/.*"\(.*\)"$/\1/')
    probe click "$FAILED_CAPTION" 1 || probe click "$FAILED_CAPTION" 2 || fail "$1: cannot dismiss the message"
    expect_setup_ends 1
}
