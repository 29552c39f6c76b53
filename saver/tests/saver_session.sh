# Shared by the saver's Wine tests: sourced with the saver, helper and unit-test programs as $1..$3.
#   . saver_session.sh "$@"       # a private Xvfb + Wine prefix, programs copied into $dir
#   start_saver /s                # runs Zephyrine.scr in the background, pid in $saver_pid
#   await 'present gdi 100'       # waits for a trace line (fails the test after $await_seconds)
#   stop_saver_and_check_exit     # waits for the saver's end and checks its exit code is 0
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/wine/session.sh"
# Where the tests keep their screenshots; made if missing, so that none is dropped without a word.
artifacts=${ZEPHYRINE_ARTIFACTS:-$PWD}
mkdir -p "$artifacts" || exit 1
wine_session_start || exit 1
dir=$WINE_SESSION_DIR
cp "$1" "$dir/Zephyrine.scr"
cp "$2" "$dir/helper.exe"
cp "$3" "$dir/unit.exe"
cd "$dir"
export ZEPHYRINE_TRACE="$dir/trace.txt"
: "${await_seconds:=30}"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

# Lines of the trace since the last start_saver.
trace_lines() { tr -d '\r' < "$ZEPHYRINE_TRACE" 2>/dev/null; }
has() { trace_lines | grep -q -- "$1"; }

await() {
    local deadline=$((SECONDS + ${2:-$await_seconds}))
    until has "$1"; do
        if [ $SECONDS -ge $deadline ]; then
            echo "timed out waiting for '$1'; trace:"; trace_lines | grep -v '^present' | sed 's/^/  | /'
            return 1
        fi
        sleep 0.05
    done
}

start_saver() {
    : > "$ZEPHYRINE_TRACE"
    timeout 60 wine "${saver_program:-Zephyrine.scr}" "$@" > saver.out 2>&1 &
    saver_pid=$!
}

# Waits for the saver's process to end; its status in $saver_status.
wait_saver() { wait "$saver_pid"; saver_status=$?; }

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# Sends input with xdotool and checks the saver ends within a second of it, with status 0.
closes_on() {
    local what=$1; shift
    local start=$(now_ms)
    xdotool "$@"
    if await 'exit ' 10; then
        local took=$(($(now_ms) - start))
        wait_saver
        check "$what closes the saver (${took} ms)" [ "$took" -lt 1000 ]
        check "$what: exit status 0" [ "$saver_status" -eq 0 ]
        check "$what: shutdown stops the render thread" has 'render thread stopped'
    else
        fail "$what does not close the saver"
        kill "$saver_pid" 2>/dev/null; wait "$saver_pid" 2>/dev/null
    fi
}

reg_value() { timeout 30 wine reg query "$1" /v NoDirect 2>/dev/null | tr -d '\r' | awk '/NoDirect/ {print $3}'; }

finish() {
    if [ "$failures" -eq 0 ]; then echo "all passed"; exit 0; fi
    echo "$failures failure(s)"; exit 1
}
