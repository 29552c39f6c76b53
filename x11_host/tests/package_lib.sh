# shellcheck shell=sh
# shellcheck disable=SC2034  # deb and program are for the sourcing script
# Shared by the Debian packages' shell tests, which call start_test first. Everything started runs
# under timeout, so nothing outlives a test that is killed outright.

fail() { echo "FAIL: $*" >&2; exit 1; }

# start_test: a private folder `work`, removed when the script ends, and `pids`, where the script
# adds each `timeout` or Xvfb it starts, to be ended then (timeout passes SIGTERM on to what it
# runs). The folder is open to every user, so that a daemon run as another one reaches the package.
start_test() {
    work=$(mktemp -d)
    chmod 755 "$work"
    pids=""
    trap end_test EXIT
    trap 'exit 1' INT TERM
}
end_test() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}

# build_package BUILD_DIR: builds the Debian package into $work/pkg, sets `deb` and unpacks it
# into $work/root (never this machine's root); sets `program`.
build_package() {
    cpack -G DEB --config "$1/CPackConfig.cmake" -B "$work/pkg" >/dev/null || fail "cpack failed"
    deb=$(ls "$work"/pkg/zephyrine_*.deb)
    dpkg-deb -x "$deb" "$work/root"
    program=$work/root/usr/libexec/xscreensaver/zephyrine
}

# check_as_debian DEB PROGRAM: Debian's checker finds nothing in the package at any level but the
# placeholder Maintainer, in the control file and in the changelog it signs (`make deb
# MAINTAINER=...` names a real one); the program carries all the hardening this dpkg asks for
# (control-flow protection is not among it) and is stripped.
check_as_debian() {
    package=$(dpkg-deb -f "$1" Package)
    status=0
    lintian -I --pedantic --tag-display-limit 0 --fail-on none "$1" >"$work/lintian.txt" 2>"$work/lintian.err" || status=$?
    [ "$status" -eq 0 ] || fail "lintian could not check the package: $(cat "$work/lintian.err")"
    tags=$(grep -v -E "^E: $package: bogus-mail-host(-in-debian-changelog)? .*zephyrine@invalid" "$work/lintian.txt" || true)
    [ -z "$tags" ] || fail "lintian: $tags"
    hardening-check --nocfprotection "$2" >"$work/hardening.txt" 2>&1 ||
        fail "the program lacks hardening: $(cat "$work/hardening.txt")"
    file -L "$2" | grep -q ', stripped' || fail "the program is not stripped"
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

# The program's processes on this test's display (a daemon may name its screen too, :N.0),
# whoever started them and from whichever path.
running() {
    for p in $(pgrep -x zephyrine); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxE "DISPLAY=$DISPLAY(\.[0-9]+)?" && echo "$p"
    done
    return 0
}

# with_package_mounted COMMAND...: runs COMMAND as this user, in a private mount namespace where
# /usr/libexec/xscreensaver, the one folder where the daemons look for programs (and one daemon for
# its own helpers), holds what it would after installing the package: this machine's files and
# the unpacked package's program. This machine's own folder stays as it is. Without root, a user
# namespace gives the mount and a second one this user's id back. Fails when neither is possible.
with_package_mounted() {
    if [ ! -d "$work/libexec" ]; then
        mkdir "$work/libexec"
        if [ -d /usr/libexec/xscreensaver ]; then cp -a /usr/libexec/xscreensaver/. "$work/libexec"; fi
        cp -a "$work/root/usr/libexec/xscreensaver/." "$work/libexec"
    fi
    # shellcheck disable=SC2016  # the inner shell expands its own arguments
    if [ "$(id -u)" -eq 0 ]; then
        unshare -m sh -c 'mount --bind "$0" /usr/libexec/xscreensaver && exec "$@"' "$work/libexec" "$@"
    else
        unshare -r -m sh -c 'mount --bind "$0" /usr/libexec/xscreensaver &&
            u=$1 g=$2 && shift 2 && exec unshare -U --map-user="$u" --map-group="$g" "$@"' \
            "$work/libexec" "$(id -u)" "$(id -g)" "$@"
    fi
}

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
