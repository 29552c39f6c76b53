#!/bin/bash
# Measures what the X11 program costs: its CPU time and the X server's over wall time while it draws
# on the root window of Xvfb at 1920x1080 and at 3840x2160, side by side with the screen-saver daemon's
# own `swirl -root` on the same server, against the CPU time of composing the same number of frames
# alone (zephyrine-render), and while its own window is unmapped; first, what waking every 10 ms costs
# the machine by itself. Prints shares of one core; not a test, nothing here can fail on a slow machine.
# To compare with earlier code, run this script on both on the same machine (ZEPHYRINE_PROGRAM names
# the program to measure).
# Usage: x11_host/tests/cpu_share.sh BUILD_DIR [SECONDS]   (default 20), or the x11_cpu_share target.
set -eu
build=${1:?usage: $0 BUILD_DIR [SECONDS]}
seconds=${2:-20}
program=${ZEPHYRINE_PROGRAM:-$build/x11_host/zephyrine}
renderer=$build/tools/zephyrine-render
idle_wakes=$build/x11_host/tests/idle_wakes
swirl=${SWIRL:-/usr/libexec/xscreensaver/swirl}
ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
running=""
xvfb=""
trap 'set +e; kill $running $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# Starts a private Xvfb with a screen of $1 (WxH) and points DISPLAY at it.
start_server() {
    rm -f "$work/display"
    timeout 900 Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    xserver=$(pgrep -P $xvfb Xvfb)
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
}
stop_server() {
    kill $xvfb 2>/dev/null || true
    wait $xvfb 2>/dev/null || true
    xvfb=""
}

# CPU time in seconds: the scheduler's own count in nanoseconds where the kernel keeps it, else the
# clock ticks in which the process was found running, which misjudges one that runs briefly 100
# times a second by a tick at a time.
if [ -r /proc/self/schedstat ]; then
    cpu_seconds() { awk '{printf "%.9f\n", $1 / 1e9}' "/proc/$1/schedstat"; }
else
    cpu_seconds() { awk -v t="$ticks" '{printf "%.9f\n", ($14 + $15) / t}' "/proc/$1/stat"; }
fi

# Prints "<frames per second> <share of one core> <X server's share>" for one run of the command "$@"
# (frames per second from zephyrine's -fps-log lines, 0 for any other program). With WINDOW=1 the program
# opens its own window, sized to 1920x1080 and, with UNMAPPED=1, unmapped meanwhile.
measure() {
    "$@" 2>"$work/fps" >/dev/null &
    local pid=$!
    running=$pid
    if [ "${WINDOW:-0}" = 1 ]; then
        local window=""
        for _ in $(seq 200); do window=$(xdotool search --name '^Zephyrine$' 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.05; done
        if [ -z "$window" ]; then
            echo "cpu_share: the program's window did not appear within 10 s" >&2
            kill $pid
            exit 1
        fi
        xdotool windowsize "$window" 1920 1080
        if [ "${UNMAPPED:-0}" = 1 ]; then xdotool windowunmap "$window"; fi
    fi
    sleep 1
    local before sbefore start after safter end
    before=$(cpu_seconds $pid)
    sbefore=$(cpu_seconds "$xserver")
    start=$(date +%s.%N)
    : >"$work/fps"
    sleep "$seconds"
    after=$(cpu_seconds $pid)
    safter=$(cpu_seconds "$xserver")
    end=$(date +%s.%N)
    kill $pid
    wait $pid 2>/dev/null || true
    running=""
    awk -v b="$before" -v a="$after" -v sb="$sbefore" -v sa="$safter" -v s="$start" -v e="$end" \
        '/frames per second/ {sum += $2; n++}
         END {printf "%.1f %.4f %.4f\n", n ? sum / n : 0, (a - b) / (e - s), (sa - sb) / (e - s)}' "$work/fps"
}

report() {
    local name=$1 fps=$2 share=$3 server=$4
    local frames compose=0
    frames=$(awk -v f="$fps" -v s="$seconds" 'BEGIN {printf "%d", f * s}')
    # Composing alone: the same number of frames back to back, written nowhere but one last file.
    if [ "$frames" -gt 0 ]; then
        compose=$( { TIMEFORMAT='%U %S'; time "$renderer" --seed 1 --frames "$frames" --out "$work/last.bmp" >/dev/null 2>&1; } 2>&1 |
            tail -1 | awk -v n="$frames" '{printf "%.6f", ($1 + $2) / n}')
    fi
    awk -v name="$name" -v fps="$fps" -v share="$share" -v sv="$server" -v c="$compose" 'BEGIN {
        printf "%-27s %5.1f frames/s  program %5.1f%%  X server %5.1f%%  composing alone %4.1f%%\n", name, fps, 100 * share, 100 * sv, 100 * c * fps }'
}

echo "Shares of one core on Xvfb over ${seconds} s a run, $(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)"
echo "(goals: program and X server <= 2% each at 1920x1080, below swirl; <= 3% each at 3840x2160)"
# The machine's own floor: the program wakes once a frame, and each wake costs what a thread that
# does nothing but sleep 10 ms at a time pays.
read -r idle_share idle_us < <("$idle_wakes")
awk -v s="$idle_share" -v us="$idle_us" 'BEGIN {
    printf "waking alone: a thread that only sleeps 10 ms at a time takes %.1f%% of a core here (%.0f us a wake), the floor of the program'"'"'s one wake a frame\n", 100 * s, us }'
for size in 1920x1080 3840x2160; do
    start_server "$size"
    read -r fps share server < <(measure "$program" -root -seed 1 -fps-log -xrender)
    report "$size XRender" "$fps" "$share" "$server"
    read -r fps share server < <(measure "$program" -root -seed 1 -fps-log -no-xrender)
    report "$size own scaler" "$fps" "$share" "$server"
    if [ -x "$swirl" ]; then
        read -r fps share server < <(measure "$swirl" -root)
        printf "%-27s %5s           program %5.1f%%  X server %5.1f%%\n" "$size swirl -root" "" \
            "$(awk -v s="$share" 'BEGIN {print 100 * s}')" "$(awk -v s="$server" 'BEGIN {print 100 * s}')"
    else
        echo "$size swirl -root: $swirl not installed (xscreensaver-data)"
    fi
    stop_server
done
start_server 1920x1080
read -r fps share server < <(WINDOW=1 UNMAPPED=1 measure "$program" -seed 1 -fps-log)
report "1920x1080 window unmapped" "$fps" "$share" "$server"
