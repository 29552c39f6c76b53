#!/bin/bash
# Drives zephyrine-wayland under a real sway, headless, and checks what it shows and how it ends.
# Usage: wayland_test.sh BUILD_DIR CASE, CASE one of:
#   picture OUTPUTS SCALING [SCALE]   each output (WxH, several joined by '+') shows the renderer's frame
#                                     placed by SCALING, pixel for pixel; SCALE sets every output's scale
#   resize      an output resized while running shows the frame at its new size
#   outputs     an output added while running gets the frame too (sway 1.7 cannot take a headless
#               output away: disabling one is accepted and does nothing)
#   close       the compositor closing its surface ends it
#   key         a key typed by wtype ends it
#   sigterm     SIGTERM ends it and leaves no process, surface or shared memory behind
#   swayidle    the idle daemon starts it after a second without input, and a key ends it again
# ZEPHYRINE_WAYLAND_PROGRAM names another build of the program to drive (an installed one).
set -eu
build=$1
case_name=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
program=${ZEPHYRINE_WAYLAND_PROGRAM:-$build/wayland_host/zephyrine-wayland}
renderer=$build/tools/zephyrine-render
shot_check=$build/wayland_host/tests/shot_check
# shellcheck source=wayland_host/tests/sway_session.sh
source "$here/sway_session.sh"
pid=""
idle=""
# Whatever failed, everything started here ends: nothing in the cleanup may stop it half-way.
cleanup() {
    set +e
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$idle" ] && kill "$idle" 2>/dev/null
    sway_stop
    rm -rf "$sway_work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$sway_work/program.log" ] && sed 's/^/program: /' "$sway_work/program.log" >&2
    exit 1
}

for needed in "$program" "$renderer" "$shot_check"; do [ -x "$needed" ] || fail "$needed is not built"; done

# Sway's configuration for outputs WxH+WxH..., side by side, each at scale $2.
outputs_config() {
    local x=0 n=1 size
    IFS=+ read -ra sizes <<<"$1"
    for size in "${sizes[@]}"; do
        echo "output HEADLESS-$n mode $size position $x 0 scale $2"
        x=$((x + ${size%x*} / $2))
        n=$((n + 1))
    done
}
output_count() { IFS=+ read -ra sizes <<<"$1"; echo ${#sizes[@]}; }

start_program() {
    timeout 120 "$program" "$@" >"$sway_work/program.log" 2>&1 &
    pid=$!
}
# The exit status of the program once it ended within $1 seconds; fails when it did not.
ended_within() {
    for _ in $(seq $(($1 * 20))); do
        kill -0 "$pid" 2>/dev/null || { local status=0; wait "$pid" || status=$?; pid=""; return $status; }
        sleep 0.05
    done
    fail "the program still runs after $1 s"
}
containers() { swaymsg -t get_tree | grep -c '"app_id": "zephyrine"' || true; }

# "NAME WIDTH HEIGHT" for each active output, in pixels.
output_sizes() {
    swaymsg -t get_outputs -r | python3 -c '
import json, sys
for o in json.load(sys.stdin):
    if o.get("active"): print(o["name"], o["current_mode"]["width"], o["current_mode"]["height"])'
}

# Waits up to 10 s for every output to show frame $1 placed by $2, each taken by grim on its own.
shows_frame() {
    local frame=$1 scaling=$2 name width height all
    for _ in $(seq 50); do
        all=0
        : >"$sway_work/check.txt"
        while read -r name width height; do
            grim -o "$name" -t ppm "$sway_work/shot.ppm" 2>/dev/null &&
                "$shot_check" "$frame" "$sway_work/shot.ppm" "$scaling" "0,0,$width,$height" >>"$sway_work/check.txt" ||
                all=1
        done < <(output_sizes)
        [ "$all" = 0 ] && return 0
        sleep 0.2
    done
    cat "$sway_work/check.txt" >&2
    fail "the outputs do not show the frame ($scaling)"
}

reference() { "$renderer" --seed 7 --frames 300 --out "$sway_work/frame.bmp" >/dev/null || fail "zephyrine-render failed"; }

case $case_name in
picture)
    outputs=$1 scaling=$2 scale=${3:-1}
    sway_start "$(outputs_config "$outputs" "$scale")" "$(output_count "$outputs")"
    reference
    start_program -seed 7 -frames 300 -scaling "$scaling"
    shows_frame "$sway_work/frame.bmp" "$scaling"
    # To the program itself: timeout would send SIGCONT after it, which can cancel the stop a
    # sanitizer build's leak check asks for as the program exits, and leave that check waiting forever.
    kill -TERM "$(pgrep -P "$pid")"
    ended_within 5 || fail "SIGTERM gave the status $?"
    ;;
resize)
    sway_start "$(outputs_config 1920x1080 1)" 1
    reference
    start_program -seed 7 -frames 300
    shows_frame "$sway_work/frame.bmp" cover
    swaymsg output HEADLESS-1 mode 640x480 >/dev/null
    shows_frame "$sway_work/frame.bmp" cover
    swaymsg output HEADLESS-1 mode 1280x1024 >/dev/null
    shows_frame "$sway_work/frame.bmp" cover
    ;;
outputs)
    sway_start "$(outputs_config 1280x1024 1)" 1
    reference
    start_program -seed 7 -frames 300
    shows_frame "$sway_work/frame.bmp" cover
    swaymsg create_output >/dev/null
    [ "$(swaymsg -t get_outputs -r | grep -c '"active": true')" = 2 ] || fail "sway did not add an output"
    shows_frame "$sway_work/frame.bmp" cover
    [ "$(containers)" = 2 ] || fail "$(containers) surfaces on two outputs"
    ;;
close)
    sway_start "$(outputs_config 1280x1024 1)" 1
    start_program -seed 7
    for _ in $(seq 100); do [ "$(containers)" -ge 1 ] && break; sleep 0.05; done
    [ "$(containers)" -ge 1 ] || fail "no surface appeared"
    swaymsg '[app_id=zephyrine] kill' >/dev/null
    ended_within 5 || fail "closing gave the status $?"
    ;;
key)
    sway_start "$(outputs_config 1280x1024 1)" 1
    start_program -seed 7
    for _ in $(seq 100); do [ "$(containers)" -ge 1 ] && break; sleep 0.05; done
    [ "$(containers)" -ge 1 ] || fail "no surface appeared"
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "the program ended before the key"
    # The virtual keyboard appears with wtype; the key comes a while later, once it is bound.
    wtype -s 1000 x
    ended_within 5 || fail "a key gave the status $?"
    ;;
sigterm)
    sway_start "$(outputs_config 1920x1080+1280x1024 1)" 2
    start_program -seed 7
    for _ in $(seq 100); do [ "$(containers)" -ge 2 ] && break; sleep 0.05; done
    [ "$(containers)" -ge 2 ] || fail "not every output got a surface"
    sleep 1
    child=$(pgrep -P "$pid")
    # Its buffers live in memory with no name in any folder, gone with the process however it ends.
    grep -q '/memfd:zephyrine-wayland' "/proc/$child/maps" || fail "the buffers are not anonymous shared memory"
    kill -TERM "$child"
    ended_within 5 || fail "SIGTERM gave the status $?"
    kill -0 "$child" 2>/dev/null && fail "the program is left"
    sleep 0.2
    [ "$(containers)" = 0 ] || fail "a surface is left"
    [ -z "$(find /dev/shm "$XDG_RUNTIME_DIR" -name '*zephyrine*')" ] || fail "a file is left behind"
    ;;
swayidle)
    sway_start "$(outputs_config 1280x1024 1)" 1
    # A seed of its own tells the program swayidle started from any other.
    swayidle -w timeout 1 "$program -seed 4099 2>>'$sway_work/program.log'" >/dev/null 2>&1 &
    idle=$!
    for round in 1 2; do
        started=""
        for _ in $(seq 100); do
            started=$(pgrep -f "^$program -seed 4099" || true)
            [ -n "$started" ] && [ "$(containers)" -ge 1 ] && break
            sleep 0.05
        done
        [ -n "$started" ] || fail "swayidle did not start the program (round $round)"
        wtype -s 1000 x
        for _ in $(seq 60); do kill -0 "$started" 2>/dev/null || break; sleep 0.05; done
        kill -0 "$started" 2>/dev/null && fail "a key did not end the program swayidle started (round $round)"
    done
    ;;
*)
    fail "no case $case_name"
    ;;
esac
echo "$case_name: ok"
