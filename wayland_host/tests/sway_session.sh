#!/bin/bash
# Sourced by the Wayland tests: starts a headless sway of its own (as an unprivileged user when run as
# root, since sway refuses root), with a private runtime folder, and ends it with the test.
#   sway_start "OUTPUT-CONFIG-LINES" [OUTPUTS]   then WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK are set
#   sway_stop
sway_work=$(mktemp -d)
chmod 755 "$sway_work"
sway_pid=""

sway_stop() {
    if [ -n "$sway_pid" ]; then
        kill "$sway_pid" 2>/dev/null || true
        wait "$sway_pid" 2>/dev/null || true
    fi
    sway_pid=""
}

sway_start() {
    local outputs_config=$1 outputs=${2:-1}
    local runtime="$sway_work/runtime"
    rm -rf "$runtime"
    mkdir -m 700 "$runtime"
    mkdir -p "$sway_work/home"
    printf 'xwayland disable\n%s\n' "$outputs_config" >"$sway_work/config"
    local as=()
    if [ "$(id -u)" = 0 ]; then
        chown 65534:65534 "$runtime" "$sway_work/home"
        as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK XDG_RUNTIME_DIR="$runtime" HOME="$sway_work/home" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS="$outputs" \
        timeout 600 "${as[@]}" sway -c "$sway_work/config" >"$sway_work/sway.log" 2>&1 &
    sway_pid=$!
    export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-1
    unset DISPLAY
    for _ in $(seq 200); do
        SWAYSOCK=""
        for socket in "$runtime"/sway-ipc.*.sock; do [ -S "$socket" ] && SWAYSOCK=$socket; done
        [ -S "$runtime/wayland-1" ] && [ -n "$SWAYSOCK" ] && swaymsg -s "$SWAYSOCK" -t get_outputs >/dev/null 2>&1 && break
        sleep 0.05
    done
    export SWAYSOCK
    if [ -z "$SWAYSOCK" ]; then
        echo "sway did not start:" >&2
        cat "$sway_work/sway.log" >&2
        return 1
    fi
}
