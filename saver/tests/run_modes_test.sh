# The command line chooses the run: full screen, preview, or the configuration dialog.
. "$(dirname "$0")/saver_session.sh" "$@"

for args in "/s" "-s" "S" "/S" "/s 1234"; do
    start_saver $args
    if await 'present gdi 1$'; then
        check "'$args' runs full screen" has 'mode full screen'
        closes_on "key after '$args'" key a
    else
        fail "'$args' shows no frames"; kill "$saver_pid"; wait "$saver_pid"
    fi
done

for args in "/c" "/c:1234" "c" "x" "/s5" "//s" "/a 1234" ""; do
    start_saver $args
    if await 'mode configure'; then
        timeout 30 wine helper.exe dialog 0 cancel > helper.out
        wait_saver
        check "'$args' opens the configuration dialog" grep -q 'checked 0' helper.out
        check "'$args' ends when the dialog closes" [ "$saver_status" -eq 0 ]
        check "'$args' creates no saver window" bash -c "! grep -q '^window' '$ZEPHYRINE_TRACE'"
    else
        fail "'$args' does not configure"; kill "$saver_pid"; wait "$saver_pid"
    fi
done

# A preview without a usable window handle ends at once, quietly.
for args in "/p" "/p abc" "/p 0" "/p 12x" "/p 99999999" "/p -65552" "/p 184467440737095516160"; do
    start_saver $args
    wait_saver
    check "'$args' ends at once with status 0" [ "$saver_status" -eq 0 ]
    check "'$args' makes no window and no thread" \
        bash -c "grep -q 'no parent window' '$ZEPHYRINE_TRACE' && ! grep -q -e '^window' -e 'render thread' '$ZEPHYRINE_TRACE'"
done

# The desktop (and the shell's desktop window, where there is one) would make a "preview" that
# covers the screen and never ends: refused the same way.
timeout 30 wine helper.exe desktop | tr -d '\r' > desktop.out
cat desktop.out
for handle in $(awk '{ print $2; if ($4 != 0) print $4 }' desktop.out); do
    start_saver /p "$handle"
    wait_saver
    check "'/p $handle' (desktop) ends at once with status 0" [ "$saver_status" -eq 0 ]
    check "'/p $handle' (desktop) makes no window and no thread" \
        bash -c "grep -q 'no parent window' '$ZEPHYRINE_TRACE' && ! grep -q -e '^window' -e 'render thread' '$ZEPHYRINE_TRACE'"
done

for option in /p /P; do
    timeout 30 wine helper.exe host Zephyrine.scr "$ZEPHYRINE_TRACE" $option destroy > host.out
    check "'$option <window>' previews in that window" grep -q 'presenting' host.out
    check "'$option <window>' is a preview run" has 'mode preview'
    : > "$ZEPHYRINE_TRACE"
done
finish
