# Full screen on two monitors side by side (1280x768 primary, 1024x768 to its right): one
# window over the virtual screen, the frame stretched to each monitor, GDI output on both, and
# the input that ends the run seen on either monitor; then the same at 144 DPI.
export WINE_TWO_MONITORS=1 WINE_SCREEN=2600x1200x24
. "$(dirname "$0")/saver_session.sh" "$@"

mean() { convert "$1" -crop "$2" +repage -resize 1x1! -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info:; }
sky_in() { set -- $(mean "$1" "$2"); [ "$3" -gt "$1" ] && [ "$3" -gt 150 ]; }
meadow_in() { set -- $(mean "$1" "$2"); [ "$2" -gt "$1" ] && [ "$2" -gt "$3" ]; }
# The nested server's root shows black where no window covers it.
covered() { set -- $(mean "$1" "$2"); [ $(($1 + $2 + $3)) -gt 150 ]; }
# Both monitors' pictures, each scaled back to 640x480, differ little (insects move between the
# two stretches); a frame stretched over both, or placed wrongly, would not.
same_frame() {
    local d
    convert "$1" -crop 1280x768+0+0 +repage -resize 640x480! first.png
    convert "$1" -crop 1024x768+1280+0 +repage -resize 640x480! second.png
    d=$(compare -metric RMSE first.png second.png null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    echo "difference between the monitors: $d"
    awk -v d="$d" 'BEGIN { exit !(d < 0.04) }'
}

timeout 30 wine helper.exe metrics | tr -d '\r' > metrics.out
cat metrics.out
check "Wine sees two monitors over 2304x768" grep -q 'virtual 0,0 2304x768 monitors 2' metrics.out

xdotool mousemove 1800 400
start_saver /s
if await 'present gdi 100'; then
    timeout 30 wine helper.exe probe | tr -d '\r' > probe.out
    cat probe.out
    check "the window covers both monitors, top-most" grep -q 'saver rect 0,0,2304,768 screen 1280x768 topmost=1 popup=1' probe.out
    check "the cursor is hidden" grep -q 'cursor shown=. handle=0' probe.out
    check "two monitors: GDI output, no DirectDraw set-up, 20 insects" \
        bash -c "grep -q 'monitors 2: gdi on each' '$ZEPHYRINE_TRACE' && grep -q 'nodirect=0 maxInsects=20' '$ZEPHYRINE_TRACE' && ! grep -q directdraw '$ZEPHYRINE_TRACE'"
    wine_screenshot shot.png
    cp shot.png "$artifacts/saver-two-monitors.png"
    check "the first monitor shows the sky at the top" sky_in shot.png 1280x120+0+0
    check "the first monitor shows the meadow at the bottom" meadow_in shot.png 1280x150+0+618
    check "the second monitor shows the sky at the top" sky_in shot.png 1024x120+1280+0
    check "the second monitor shows the meadow at the bottom" meadow_in shot.png 1024x150+1280+618
    check "each monitor shows the whole frame stretched to its own size" same_frame shot.png
    # The mouse rule on the second monitor: the anchor, a small move, then one beyond the slack.
    if await 'mouse at 1800,400 anchor 1800,400' 10; then
        xdotool mousemove 1804 404
        await 'mouse at 1804,404 anchor 1800,400' 10
        check "a small move on the second monitor does not close" bash -c "! grep -q close: '$ZEPHYRINE_TRACE'"
        closes_on "a move by +6,+6 on the second monitor" mousemove 1806 406
    else
        fail "no mouse position seen on the second monitor"; kill "$saver_pid"; wait "$saver_pid"
    fi
fi
xdotool mousemove 2000 700
start_saver /s
await 'mouse at 2000,700' && closes_on "a key with the mouse on the second monitor" key a

# At 144 DPI the window still covers every physical pixel of both monitors.
timeout 30 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f > /dev/null 2>&1
wineserver -k
timeout 30 wine helper.exe metrics | tr -d '\r' > metrics.out
check "the system runs at 144 DPI" grep -q 'dpi 144' metrics.out
start_saver /s
if await 'present gdi 100'; then
    timeout 30 wine helper.exe probe | tr -d '\r' > probe.out
    cat probe.out
    check "144 DPI: the window covers both monitors" grep -q 'saver rect 0,0,2304,768 ' probe.out
    check "144 DPI: the saver sees the physical virtual screen" has 'window saver 0,0 2304x768'
    wine_screenshot dpi.png
    cp dpi.png "$artifacts/saver-two-monitors-144dpi.png"
    check "144 DPI: the meadow at the bottom of both monitors" \
        bash -c "$(declare -f mean meadow_in); meadow_in dpi.png 1280x150+0+618 && meadow_in dpi.png 1024x150+1280+618"
    check "144 DPI: the bottom-right corner of each monitor is covered" \
        bash -c "$(declare -f mean covered); covered dpi.png 40x40+1240+728 && covered dpi.png 40x40+2264+728"
    check "144 DPI: each monitor shows the whole frame" same_frame dpi.png
    closes_on "a key at 144 DPI" key a
fi
finish
