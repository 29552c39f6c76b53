# DirectDraw output in a Wine virtual desktop, which offers 640x480 at 32 bits: the mode is
# switched, frames are flipped, and the end of the run gives the display its mode back.
. "$(dirname "$0")/saver_session.sh" "$@"
# One desktop for every program of the prefix, so the helper sees the saver's display mode;
# Wine's GDI renderer shows DirectDraw frames on a display without GL.
timeout 30 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f > /dev/null 2>&1
timeout 30 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f > /dev/null 2>&1
timeout 30 wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d gdi /f > /dev/null 2>&1
wineserver -k   # the running desktop process would keep its old setting

mean() { convert "$1" -crop "$2" +repage -resize 1x1! -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info:; }
sky_in() { set -- $(mean "$1" "$2"); [ "$3" -gt "$1" ] && [ "$3" -gt 150 ]; }
meadow_in() { set -- $(mean "$1" "$2"); [ "$2" -gt "$1" ] && [ "$2" -gt "$3" ]; }

start_saver /s
if await 'directdraw ready' && await 'present directdraw 200 flipped 200'; then
    check "the set-up chooses 640x480x32" has 'directdraw ready 640x480x32'
    timeout 30 wine helper.exe metrics | tr -d '\r' > metrics.out
    check "the display is switched to 640x480" grep -q 'screen 640x480' metrics.out
    check "20 insects allowed" has 'maxInsects=20'
    wine_screenshot shot.png
    convert shot.png -crop 640x480+0+0 +repage frame.png
    cp frame.png "$artifacts/saver-direct-draw.png"
    check "the flipped frame shows the sky" sky_in frame.png 640x100+0+0
    check "the flipped frame shows the meadow" meadow_in frame.png 640x120+0+360
    closes_on "a key" key a
    check "the release restores the display mode" has 'directdraw released, display mode restored'
    timeout 30 wine helper.exe metrics | tr -d '\r' > metrics.out
    check "the display is 1024x768 again" grep -q 'screen 1024x768' metrics.out
else
    fail "no DirectDraw frames"; kill "$saver_pid"; wait "$saver_pid"
fi

# Repeated DirectDraw runs: each switches the mode, flips, and gives the mode back.
clean=0
for cycle in $(seq 10); do
    start_saver /s
    if await 'present directdraw 1 flipped 1$' 20; then
        xdotool key a
        wait_saver
        [ "$saver_status" -eq 0 ] && has 'display mode restored' && has 'exit 0' && clean=$((clean + 1))
    else
        kill "$saver_pid"; wait "$saver_pid"
    fi
done
check "10 of 10 DirectDraw runs ended cleanly ($clean)" [ "$clean" -eq 10 ]

# NoDirect forbids DirectDraw even where it would work.
timeout 30 wine reg add 'HKCU\Software\Quelt Screen Savers\Zephyrine\ZEPHYRINE' /v NoDirect /t REG_DWORD /d 1 /f > /dev/null 2>&1
start_saver /s
if await 'present gdi 100'; then
    check "NoDirect 1: GDI output, 10 insects" has 'nodirect=1 maxInsects=10'
    check "NoDirect 1: no DirectDraw set-up" bash -c "! grep -q directdraw '$ZEPHYRINE_TRACE'"
    closes_on "a key" key a
fi
finish
