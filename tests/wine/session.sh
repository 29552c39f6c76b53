# Shared by the Wine tests: a private Xvfb display and a private Wine prefix for one test script.
#   . tests/wine/session.sh
#   wine_session_start            # exports DISPLAY, WINEPREFIX, WINEDEBUG; WINE_SESSION_DIR is scratch
#   ...                           # run programs with `timeout 30 wine prog.exe ...`
#   (wine_session_stop runs on exit)
# WINE_SCREEN sets the Xvfb screen (default 1024x768x24). WINE_TWO_MONITORS=1 gives Wine two
# monitors side by side instead: 1280x768 at 0,0 (the primary) and 1024x768 at 1280,0, the heads
# of a nested Xephyr server with Xinerama (bare Xvfb always reports one monitor to Wine).
# The first call boots a template prefix once (about 15 s) under ZEPHYRINE_WINE_TEMPLATE; every
# session then starts from a copy of it.

wine_session_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${ZEPHYRINE_WINE_TEMPLATE:=$wine_session_root/build/wine-template}"

wine_template_ready() {
    mkdir -p "$(dirname "$ZEPHYRINE_WINE_TEMPLATE")"
    (
        flock 9
        if [ ! -f "$ZEPHYRINE_WINE_TEMPLATE/.ready" ]; then
            rm -rf "$ZEPHYRINE_WINE_TEMPLATE"
            # No display while booting: nothing to show, and the update window cannot stall.
            env -u DISPLAY WINEPREFIX="$ZEPHYRINE_WINE_TEMPLATE" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=" \
                timeout 300 wineboot -i >/dev/null 2>&1
            # Unmanaged windows avoid Wine's 2 s stall when a top-level window closes with no window manager.
            env -u DISPLAY WINEPREFIX="$ZEPHYRINE_WINE_TEMPLATE" WINEDEBUG=-all \
                timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
            WINEPREFIX="$ZEPHYRINE_WINE_TEMPLATE" wineserver -w
            touch "$ZEPHYRINE_WINE_TEMPLATE/.ready"
        fi
    ) 9>"$ZEPHYRINE_WINE_TEMPLATE.lock"
}

wine_session_start() {
    wine_template_ready || { echo "wine_session_start: cannot boot a Wine prefix" >&2; return 1; }
    WINE_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zephyrine-wine.XXXXXX")
    export WINE_SESSION_DIR
    Xvfb -displayfd 3 -screen 0 "${WINE_SCREEN:-1024x768x24}" -nolisten tcp \
        3>"$WINE_SESSION_DIR/display" >/dev/null 2>&1 &
    WINE_SESSION_XVFB=$!
    local i
    for i in $(seq 200); do [ -s "$WINE_SESSION_DIR/display" ] && break; sleep 0.05; done
    [ -s "$WINE_SESSION_DIR/display" ] || { echo "wine_session_start: Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(cat "$WINE_SESSION_DIR/display")"
    export WINEPREFIX="$WINE_SESSION_DIR/prefix" WINEDEBUG=-all
    trap wine_session_stop EXIT
    cp -a "$ZEPHYRINE_WINE_TEMPLATE" "$WINEPREFIX"
    if [ "${WINE_TWO_MONITORS:-0}" = 1 ]; then wine_session_two_monitors || return 1; fi
}

wine_session_two_monitors() {
    Xephyr -displayfd 3 +xinerama -screen 1280x768+0+0 -screen 1024x768+1280+0 -ac -nolisten tcp \
        3>"$WINE_SESSION_DIR/nested" >/dev/null 2>&1 &
    WINE_SESSION_XEPHYR=$!
    local i
    for i in $(seq 200); do [ -s "$WINE_SESSION_DIR/nested" ] && break; sleep 0.05; done
    [ -s "$WINE_SESSION_DIR/nested" ] || { echo "wine_session_start: Xephyr did not start" >&2; return 1; }
    export DISPLAY=":$(cat "$WINE_SESSION_DIR/nested")"
    # Wine's RandR view of the nested server is one screen; its Xinerama view has both heads.
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
    wineserver -k   # the running desktop process would keep its first view of the monitors
}

wine_session_stop() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
    [ -n "${WINE_SESSION_XEPHYR:-}" ] && kill "$WINE_SESSION_XEPHYR" 2>/dev/null && wait "$WINE_SESSION_XEPHYR" 2>/dev/null
    [ -n "${WINE_SESSION_XVFB:-}" ] && kill "$WINE_SESSION_XVFB" 2>/dev/null && wait "$WINE_SESSION_XVFB" 2>/dev/null
    [ -n "${WINE_SESSION_DIR:-}" ] && rm -rf "$WINE_SESSION_DIR"
    WINE_SESSION_XVFB="" WINE_SESSION_XEPHYR="" WINE_SESSION_DIR=""
    return 0
}

# Screenshot of the whole screen as PNG.
wine_screenshot() { xwd -root -silent -display "$DISPLAY" | convert xwd:- "$1"; }
