# The NoDirect setting and the configuration dialog that changes it.
. "$(dirname "$0")/saver_session.sh" "$@"
key='HKCU\Software\Quelt Screen Savers\Zephyrine\ZEPHYRINE'

# set_value <value> or <type>:<value> (sz, binary, qword); a plain value is a REG_DWORD.
set_value() {
    local type=REG_DWORD value=$1
    case $1 in
        sz:*) type=REG_SZ value=${1#sz:} ;;
        binary:*) type=REG_BINARY value=${1#binary:} ;;
        qword:*) type=REG_QWORD value=${1#qword:} ;;
    esac
    timeout 30 wine reg add "$key" /v NoDirect /t $type /d "$value" /f > reg.out 2>&1 ||
        fail "cannot store NoDirect $1: $(tr -d '\r' < reg.out)"
}
# reg exits with 1 when there is nothing to delete.
clear_settings() {
    timeout 30 wine reg delete 'HKCU\Software\Quelt Screen Savers' /f > reg.out 2>&1
    [ $? -le 1 ] || fail "cannot clear the settings: $(tr -d '\r' < reg.out)"
}

# run_dialog <toggle 0|1> <ok|cancel|close>: one configure run driven by the helper.
run_dialog() {
    start_saver /c
    timeout 30 wine helper.exe dialog "$1" "$2" > dialog.out; local helped=$?
    wait_saver
    shown=$(tr -d '\r' < dialog.out | sed -n 's/^checked //p' | head -1)
    [ "$helped" -eq 0 ] || fail "the dialog was not driven ($helped): $(tr -d '\r' < dialog.out)"
    [ "$saver_status" -eq 0 ] || fail "configure run ended with $saver_status"
}

# stored value (or "none"), toggle, ending, box shown, value after ("none": absent).
# The box shows every non-zero value checked, as the run reads it, so OK without a change keeps
# the run as it was; values of other types read as 0.
while read -r stored toggle ending expect_shown expect_after; do
    clear_settings
    [ "$stored" = none ] || set_value "$stored"
    run_dialog "$toggle" "$ending"
    after=$(reg_value "$key"); after=${after:-none}
    read=$(trace_lines | sed -n 's/^mode configure nodirect=//p')
    check "stored $stored, toggle $toggle, $ending: box shows $expect_shown, value $expect_after (got $shown, $after; the run read ${read:-nothing})" \
        [ "$shown" = "$expect_shown" -a "$after" = "$expect_after" ]
done <<'CASES'
none 0 ok 0 0x0
none 1 ok 0 0x1
none 1 cancel 0 none
none 1 close 0 none
1 0 ok 1 0x1
1 1 ok 1 0x0
1 1 cancel 1 0x1
5 0 ok 1 0x1
5 1 ok 1 0x0
5 1 cancel 1 0x5
0x80000000 0 ok 1 0x1
0xffffffff 0 ok 1 0x1
0xffffffff 1 ok 1 0x0
2 0 ok 1 0x1
sz:1 0 ok 0 0x0
binary:01000000 0 ok 0 0x0
qword:1 1 ok 0 0x1
CASES

check "the dialog is centred on the screen" grep -q 'centred 1' dialog.out
clear_settings
run_dialog 1 cancel
timeout 30 wine reg query "$key" > /dev/null 2>&1; made=$?
check "reading creates the key path, Cancel stores nothing" [ "$made" -eq 0 -a -z "$(reg_value "$key")" ]

# Keys: OK has the focus, so space presses it; Escape cancels.
clear_settings
start_saver /c
w=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zephyrine configuration$' | head -1)
xdotool key space
wait_saver
check "space on the focused OK button stores the setting" [ "$(reg_value "$key")" = 0x0 ]
clear_settings
start_saver /c
w=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zephyrine configuration$' | head -1)
xdotool key Escape
wait_saver
check "Escape ends the dialog and stores nothing" [ -z "$(reg_value "$key")" ]

# The same program under another name keeps its own setting.
clear_settings
cp Zephyrine.scr Other.scr
saver_program=Other.scr run_dialog 1 ok
check "another file name writes its own key" [ "$(reg_value 'HKCU\Software\Quelt Screen Savers\Other\ZEPHYRINE')" = 0x1 ]
check "... and leaves this one alone" [ -z "$(reg_value "$key")" ]

# Started by its short 8.3 name, as some launchers do, it is still the same program: it reads the
# long name's setting and writes it back there.
clear_settings
set_value 1
short=$(timeout 30 wine helper.exe short "Z:$dir/Zephyrine.scr" | tr -d '\r')
short_base=${short##*[\\/]}; short_base=${short_base%.*}
check "the saver has a short name ($short)" [ -n "$short_base" -a "$short_base" != Zephyrine ]
saver_program=$short run_dialog 1 ok
check "the short name reads the long name's setting (box shows $shown)" [ "$shown" = 1 ]
check "... and writes it there" [ "$(reg_value "$key")" = 0x0 ]
timeout 30 wine reg query "HKCU\\Software\\Quelt Screen Savers\\$short_base" > /dev/null 2>&1; made=$?
check "... and makes no key of its own" [ "$made" -ne 0 ]

# The home-page button: the scratch file exists only for the look-up, an existing one stays.
start_saver /c
timeout 30 wine helper.exe dialog 0 homepage > /dev/null
await 'home page:' 10
check "the home page opens with the program for web pages" has 'home page: started .*winebrowser.exe www.quelt.example'
check "the scratch file is gone" [ ! -e aaa.htm ]
echo keep > aaa.htm
timeout 30 wine helper.exe dialog 0 homepage > /dev/null
await 'home page: started' 10
check "the dialog stays open after the button" bash -c "timeout 30 wine helper.exe dialog 0 cancel | grep -q pressed"
wait_saver
check "an existing aaa.htm is left as it was" [ "$(cat aaa.htm 2>/dev/null)" = keep ]

# OK on an unchanged box keeps a stored 0x80000000 meaning what it meant: GDI, 10 insects.
clear_settings
set_value 0x80000000
run_dialog 0 ok
start_saver /s
if await 'present gdi 1$'; then
    check "NoDirect 0x80000000, then OK: still no DirectDraw, 10 insects" has 'nodirect=1 maxInsects=10'
    closes_on "a key" key a
fi

# A stored non-zero value keeps full screen on GDI without the dialog ever being opened.
set_value 0xffffffff
start_saver /s
if await 'present gdi 1$'; then
    check "NoDirect -1: no DirectDraw, 10 insects" has 'nodirect=-1 maxInsects=10'
    closes_on "a key" key a
fi
finish
