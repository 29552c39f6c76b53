#!/bin/bash
# Measures what the X11 program costs: its CPU time and the X server's over wall time while it fills
# a 1920x1080 window on Xvfb for a while, against the CPU time of composing the same number of frames
# alone (zephyrine-render), and while its window is unmapped; first, what waking every 10 ms costs the
# machine by itself. Prints shares of one core; not a test, nothing here can fail on a slow machine.
# To compare with earlier code, run this script on both on the same machine.
# Usage: x11_host/tests/cpu_share.sh BUILD_DIR [SECONDS]   (default 30), or the x11_cpu_share target.
set -eu
build=${1:?usage: $0 BUILD_DIR [SECONDS]}
seconds=${2:-30}
program=${ZEPHYRINE_PROGRAM:-$build/x11_host/zephyrine}
renderer=$build/tools/zephyrine-render
idle_wakes=$build/x11_host/tests/idle_wakes
ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
running=""
trap 'kill $running $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

timeout 600 Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
xserver=$(pgrep -P $xvfb Xvfb)
export DISPLAY=":$(cat "$work/display")"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The X thread is the process's first; the render thread (compose and convert) is the other one.
x_thread_ticks() { awk '{print $14 + $15}' "/proc/$1/task/$1/stat"; }

# Prints "<frames per second> <share of one core> <share of the X thread> <X server's share>" for one
# run of the program with options "$@"; with MEASURE_UNMAPPED=1 the window is unmapped meanwhile.
measure() {
    "$program" -seed 1 -fps-log "$@" 2>"$work/fps" &
    local pid=$!
    running=$pid
    local window=""
    for _ in $(seq 200); do window=$(xdotool search --name '^Zephyrine$' 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.05; done
    if [ -z "$window" ]; then
        echo "cpu_share: the program's window did not appear within 10 s" >&2
        kill $pid
        exit 1
    fi
    xdotool windowsize "$window" 1920 1080
    if [ "${MEASURE_UNMAPPED:-0}" = 1 ]; then xdotool windowunmap "$window"; fi
    sleep 1
    local before xbefore sbefore start
    before=$(cpu_ticks $pid)
    xbefore=$(x_thread_ticks $pid)
    sbefore=$(cpu_ticks $xserver)
    start=$(date +%s.%N)
    : >"$work/fps"
    sleep "$seconds"
    local after xafter safter end
    after=$(cpu_ticks $pid)
    xafter=$(x_thread_ticks $pid)
    safter=$(cpu_ticks $xserver)
    end=$(date +%s.%N)
    kill $pid
    wait $pid 2>/dev/null || true
    running=""
    awk -v b="$before" -v a="$after" -v xb="$xbefore" -v xa="$xafter" -v sb="$sbefore" -v sa="$safter" -v s="$start" -v e="$end" -v t="$ticks" \
        '/frames per second/ {sum += $2; n++}
         END {printf "%.1f %.4f %.4f %.4f\n", n ? sum / n : 0, (a - b) / t / (e - s), (xa - xb) / t / (e - s),
                     (sa - sb) / t / (e - s)}' "$work/fps"
}

# The render thread's share is the process's less the X thread's; the two are counted in whole clock
# ticks apart, so an idle process can come out a tick below zero, shown as 0.
report() {
    local name=$1 fps=$2 share=$3 xshare=$4 server=$5
    local frames
    frames=$(awk -v f="$fps" -v s="$seconds" 'BEGIN {printf "%d", f * s}')
    # Composing alone: the same number of frames back to back, written nowhere but one last file.
    local compose=0
    if [ "$frames" -gt 0 ]; then
        compose=$( { TIMEFORMAT='%U %S'; time "$renderer" --seed 1 --frames "$frames" --out "$work/last.bmp" >/dev/null 2>&1; } 2>&1 |
            tail -1 | awk -v n="$frames" '{printf "%.6f", ($1 + $2) / n}')
    fi
    awk -v name="$name" -v fps="$fps" -v share="$share" -v x="$xshare" -v sv="$server" -v c="$compose" 'BEGIN {
        printf "%-25s %5.1f frames/s  program %5.1f%% (render thread %4.1f%%, X thread %4.1f%%)  X server %5.1f%%  composing alone %4.1f%%\n",
               name, fps, 100 * share, 100 * (share > x ? share - x : 0), 100 * x, 100 * sv, 100 * c * fps }'
}

echo "Shares of one core at 1920x1080 on Xvfb over ${seconds} s (goal: program <= 2%, X server <= 5%)"
# The machine's own floor: the program wakes twice a frame, its render thread from the 10 ms sleep and
# its X thread for the frame, and each wake costs what a thread that does nothing else pays.
read -r idle_share idle_us < <("$idle_wakes")
awk -v s="$idle_share" -v us="$idle_us" 'BEGIN {
    printf "waking alone: a thread that only sleeps 10 ms at a time takes %.1f%% of a core here (%.0f us a wake); the program'"'"'s two wakes a frame, %.1f%%\n", 100 * s, us, 200 * s }'
read -r fps share xshare server < <(measure)
report "XRender, shared memory" "$fps" "$share" "$xshare" "$server"
read -r fps share xshare server < <(measure -no-xrender)
report "software, shared memory" "$fps" "$share" "$xshare" "$server"
read -r fps share xshare server < <(MEASURE_UNMAPPED=1 measure)
report "XRender, window unmapped" "$fps" "$share" "$xshare" "$server"
