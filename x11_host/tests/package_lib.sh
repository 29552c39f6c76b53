# shellcheck shell=sh
# shellcheck disable=SC2154  # work and pids are the sourcing script's
# Shared by the package's shell tests; sourced after `work` (a private folder) and `pids` are set
# and `fail` is defined. Everything started runs under timeout, so nothing outlives a test that is
# killed outright.

# build_package BUILD_DIR: builds the Debian package into $work/pkg, sets `deb` and unpacks it
# into $work/root (never this machine's root); sets `program`.
build_package() {
    cpack -G DEB --config "$1/CPackConfig.cmake" -B "$work/pkg" >/dev/null || fail "cpack failed"
    deb=$(ls "$work"/pkg/zephyrine_*.deb)
    dpkg-deb -x "$deb" "$work/root"
    program=$work/root/usr/libexec/xscreensaver/zephyrine
}

# start_xvfb SECONDS: a private 640x480 display, so that windows filling it show the frame unscaled.
start_xvfb() {
    timeout "$1" Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    pids="$pids $!"
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
}

# meadow_picture BUILD_DIR: the Background as $work/meadow.png.
meadow_picture() {
    "$1/tools/zephyrine-render" --export-pictures "$work/art" >/dev/null
    convert "$work/art/129.bmp" "$work/meadow.png"
}

# Any process of the unpacked program, whoever started it.
running() { pgrep -f "^$program" || true; }

# shows WINDOW PICTURE LIMIT [TRIES]: waits up to TRIES quarter seconds (default 40) for the window
# to differ from the picture in fewer than LIMIT pixels.
shows() {
    for _ in $(seq "${4:-40}"); do
        sleep 0.25
        import -window "$1" "$work/shot.png" 2>/dev/null || continue
        differing=$(compare -metric AE "$work/shot.png" "$2" null: 2>&1 || true)
        case "$differing" in '' | *[!0-9]*) continue ;; esac
        [ "$differing" -lt "$3" ] && return 0
    done
    echo "last screenshot differs from $(basename "$2") in [$differing] pixels" >&2
    return 1
}

# shows_meadow WINDOW [TRIES]: the Background, allowing a tenth of the pixels for what the insects
# and the frame rate cover.
shows_meadow() { shows "$1" "$work/meadow.png" 30720 "${2:-40}"; }
