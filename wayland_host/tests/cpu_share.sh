#!/bin/bash
# Measures what the Wayland program costs: its CPU time and sway's over wall time while it fills one
# 1920x1080 output of a headless sway (the pixman renderer), next to what waking every 10 ms costs
# the machine by itself. Prints shares of one core; not a test, nothing here can fail on a slow machine.
# Usage: wayland_host/tests/cpu_share.sh BUILD_DIR [SECONDS]   (default 20), or the wayland_cpu_share target.
set -eu
build=${1:?usage: $0 BUILD_DIR [SECONDS]}
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
program=$build/wayland_host/zephyrine-wayland
idle_wakes=$build/x11_host/tests/idle_wakes
ticks=$(getconf CLK_TCK)
# shellcheck source=wayland_host/tests/sway_session.sh
source "$here/sway_session.sh"
pid=""
trap 'set +e; [ -n "$pid" ] && kill $pid 2>/dev/null; sway_stop; rm -rf "$sway_work"' EXIT
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

echo "Shares of one core over ${seconds} s, $(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)"
read -r idle_share idle_us < <("$idle_wakes")
awk -v s="$idle_share" -v us="$idle_us" 'BEGIN {
    printf "waking alone: a thread that only sleeps 10 ms at a time takes %.1f%% of a core here (%.0f us a wake)\n", 100 * s, us }'

sway_start "output HEADLESS-1 mode 1920x1080 position 0 0" 1
compositor=$(pgrep -P "$sway_pid")
for scaling in cover stretch; do
    "$program" -seed 1 -fps-log -scaling "$scaling" 2>"$sway_work/fps" &
    pid=$!
    sleep 2
    before=$(cpu_ticks $pid)
    sbefore=$(cpu_ticks "$compositor")
    start=$(date +%s.%N)
    : >"$sway_work/fps"
    sleep "$seconds"
    after=$(cpu_ticks $pid)
    safter=$(cpu_ticks "$compositor")
    end=$(date +%s.%N)
    kill $pid
    wait $pid 2>/dev/null || true
    pid=""
    awk -v name="1920x1080 $scaling" -v b="$before" -v a="$after" -v sb="$sbefore" -v sa="$safter" -v s="$start" \
        -v e="$end" -v t="$ticks" '
        /frames per second/ {fps += $2; commits += $8; n++}
        END {printf "%-18s %5.1f frames/s, %5.1f commits/s  program %5.1f%%  sway %5.1f%%\n", name, n ? fps / n : 0,
                    n ? commits / n : 0, 100 * (a - b) / t / (e - s), 100 * (sa - sb) / t / (e - s)}' "$sway_work/fps"
done
