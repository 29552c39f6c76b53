#!/bin/bash
# Measures what the X11 program costs: its CPU time over wall time while it fills a 1920x1080
# window on Xvfb for a while, against the CPU time of composing the same number of frames alone
# (zephyrine-render). Prints shares of one core; not a test, nothing here can fail on a slow machine.
# Usage: x11_host/tests/cpu_share.sh BUILD_DIR [SECONDS]   (default 30), or the x11_cpu_share target.
set -eu
build=${1:?usage: $0 BUILD_DIR [SECONDS]}
seconds=${2:-30}
program=$build/x11_host/zephyrine
renderer=$build/tools/zephyrine-render
ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
running=""
trap 'kill $running $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

timeout 600 Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The X thread is the process's first; the render thread (compose and convert) is the other one.
x_thread_ticks() { awk '{print $14 + $15}' "/proc/$1/task/$1/stat"; }

# Prints "<frames per second> <share of one core> <share of the X thread>" for one run of the program with options "$@".
measure() {
    "$program" -seed 1 -fps "$@" 2>"$work/fps" &
    local pid=$!
    running=$pid
    local window=""
    for _ in $(seq 100); do window=$(xdotool search --name '^Zephyrine$' 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.05; done
    xdotool windowsize "$window" 1920 1080
    sleep 1
    local before xbefore start
    before=$(cpu_ticks $pid)
    xbefore=$(x_thread_ticks $pid)
    start=$(date +%s.%N)
    : >"$work/fps"
    sleep "$seconds"
    local after xafter end
    after=$(cpu_ticks $pid)
    xafter=$(x_thread_ticks $pid)
    end=$(date +%s.%N)
    kill $pid
    wait $pid 2>/dev/null || true
    running=""
    awk -v b="$before" -v a="$after" -v xb="$xbefore" -v xa="$xafter" -v s="$start" -v e="$end" -v t="$ticks" \
        '/frames per second/ {sum += $2; n++}
         END {printf "%.1f %.4f %.4f\n", sum / n, (a - b) / t / (e - s), (xa - xb) / t / (e - s)}' "$work/fps"
}

report() {
    local name=$1 fps=$2 share=$3 xshare=$4
    local frames
    frames=$(awk -v f="$fps" -v s="$seconds" 'BEGIN {printf "%d", f * s}')
    # Composing alone: the same number of frames back to back, written nowhere but one last file.
    local compose
    compose=$( { TIMEFORMAT='%U %S'; time "$renderer" --seed 1 --frames "$frames" --out "$work/last.bmp" >/dev/null 2>&1; } 2>&1 |
        tail -1 | awk -v n="$frames" '{printf "%.6f", ($1 + $2) / n}')
    awk -v name="$name" -v fps="$fps" -v share="$share" -v x="$xshare" -v c="$compose" 'BEGIN {
        printf "%-24s %5.1f frames/s  program %5.1f%% of a core (render thread %4.1f%%, X thread %4.1f%%)  composing alone %4.1f%% (%.2f ms a frame)  ratio %.1f\n",
               name, fps, 100 * share, 100 * (share - x), 100 * x, 100 * c * fps, 1000 * c, share / (c * fps) }'
}

read -r fps share xshare < <(measure)
report "XRender, shared memory" "$fps" "$share" "$xshare"
read -r fps share xshare < <(measure -no-xrender)
report "software, shared memory" "$fps" "$share" "$xshare"
