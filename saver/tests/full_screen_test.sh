# Full screen on bare Xvfb (no 640x480 mode, so GDI output): the window, the picture, and the
# input that ends the run.
. "$(dirname "$0")/saver_session.sh" "$@"

# Mean channel values of a region (WxH+X+Y) of a screenshot, as "r g b".
mean() { convert "$1" -crop "$2" +repage -resize 1x1! -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info:; }
sky_in() { set -- $(mean "$1" "$2"); [ "$3" -gt "$1" ] && [ "$3" -gt 150 ]; }
meadow_in() { set -- $(mean "$1" "$2"); [ "$2" -gt "$1" ] && [ "$2" -gt "$3" ]; }

start_saver /s
if await 'present gdi 100'; then
    timeout 30 wine helper.exe probe | tr -d '\r' > probe.out
    cat probe.out
    check "the window covers the screen, top-most" grep -q 'saver rect 0,0,1024,768 screen 1024x768 topmost=1 popup=1 foreground=1' probe.out
    check "the cursor is hidden over the window" grep -q 'cursor shown=. handle=0' probe.out
    check "no 640x480 mode: DirectDraw set-up fails at the mode choice" has 'directdraw failed at EnumDisplayModes'
    check "the failed set-up restores the display mode" has 'display mode restored'
    check "GDI output, 20 insects allowed" has 'nodirect=0 maxInsects=20'
    wine_screenshot shot1.png
    await 'present gdi 200'
    wine_screenshot shot2.png
    cp shot2.png "$artifacts/saver-full-screen.png"
    check "the frame is stretched to the whole screen: sky at the top" sky_in shot1.png 1024x150+0+0
    check "the frame is stretched to the whole screen: meadow at the bottom" meadow_in shot1.png 1024x200+0+568
    check "the frames move" bash -c "! cmp -s <(convert shot1.png rgb:-) <(convert shot2.png rgb:-)"
    closes_on "a key" key a
    timeout 30 wine helper.exe metrics | tr -d '\r' > metrics.out
    check "the display keeps its mode" grep -q 'screen 1024x768' metrics.out
fi

# Messages the window swallows or refuses: the close and screen-saver system commands, the
# help command, and deactivation of its frame. Each is sent and answered before the next.
xdotool mousemove 512 384
start_saver /s
if await 'mouse at 512,384'; then
    for message in "0x0112 0xF060" "0x0112 0xF140" "0x0111 0xE146" "0x0086 0"; do
        timeout 30 wine helper.exe send $message | tr -d '\r' > send.out
        check "message $message is answered" grep -q '^answer' send.out
    done
    check "WM_NCACTIVATE 0 is refused" grep -q 'answer 0' send.out
    xdotool mousemove 514 386
    await 'mouse at 514,386' 10
    check "SC_CLOSE, SC_SCREENSAVE, help and WM_NCACTIVATE 0 close nothing" bash -c "! grep -q close: '$ZEPHYRINE_TRACE'"
    timeout 30 wine helper.exe send 0x0006 0 > /dev/null    # WM_ACTIVATE WA_INACTIVE
    await 'exit ' 10 && wait_saver
    check "WM_ACTIVATE with WA_INACTIVE closes" has 'close: deactivated'
fi
start_saver /s
if await 'mouse at'; then
    timeout 30 wine helper.exe send 0x001C 0 > /dev/null     # WM_ACTIVATEAPP 0
    await 'exit ' 10 && wait_saver
    check "WM_ACTIVATEAPP 0 closes" has 'close: application deactivated'
fi

# Every key, Shift, Ctrl, F1 and keys with Alt (system keys) included, and every button closes.
for input in "key shift" "key ctrl" "key F1" "key alt" "key alt+F10" "key Escape" "click 1" "click 2" "click 3"; do
    start_saver /s
    await 'mouse at' && closes_on "$input" $input
done

# The mouse: the first position is the anchor; only a move of more than 5 pixels in both axes
# closes. Each small move is awaited in the trace, so it was seen before the next one is sent.
xdotool mousemove 512 384
start_saver /s
if await 'mouse at 512,384 anchor 512,384'; then
    for move in "518 389" "1012 384" "512 84" "517 389" "507 379"; do
        xdotool mousemove $move
        await "mouse at ${move/ /,} anchor 512,384" 10 || fail "move to $move not seen"
    done
    xdotool click 4 click 5 mouseup 1
    xdotool mousemove 510 384
    await 'mouse at 510,384' 10
    check "small moves, the wheel and a button release do not close" bash -c "! grep -q close: '$ZEPHYRINE_TRACE'"
    closes_on "a move by -6,-6" mousemove 506 378
fi
xdotool mousemove 512 384
start_saver /s
await 'mouse at 512,384 anchor 512,384' && closes_on "a move by +6,+6" mousemove 518 390
finish
