# Fifty full-screen runs started and closed in a row: every one ends, cleanly, with status 0.
. "$(dirname "$0")/saver_session.sh" "$@"
ended=0
for cycle in $(seq 50); do
    start_saver /s
    if ! await 'present gdi 1$' 20; then fail "cycle $cycle shows no frame"; kill "$saver_pid"; wait "$saver_pid"; continue; fi
    xdotool key a
    wait_saver
    if [ "$saver_status" -eq 0 ] && has 'render thread stopped' && has 'exit 0'; then
        ended=$((ended + 1))
    else
        fail "cycle $cycle ended with status $saver_status"; trace_lines | grep -v '^present' | sed 's/^/  | /'
    fi
done
check "50 of 50 cycles ended cleanly ($ended)" [ "$ended" -eq 50 ]
finish
