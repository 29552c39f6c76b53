#!/bin/bash
# A package without Zephyrine.scr or without README.TXT: the step that needs the file fails
# quietly and every other step still runs.
. "$(dirname "$0")/setup_session.sh"

use_stand_in
timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveActive /d 0 /f >/dev/null
mv "$WORK/Zephyrine.scr" "$WINE_SESSION_DIR/Zephyrine.scr"

start_setup
probe click "$CAPTION" 1 || fail "no saver: cannot click OK"
expect_setup_ends
[ ! -e "$SYSTEM32/Zephyrine.scr" ] || fail "no saver: something was copied to system32"
[ "$(screen_saving)" = 1 ] || fail "no saver: screen saving was not switched on"
[ "$(boot_screen_saver)" = Zephyrine.scr ] || fail "no saver: system.ini was not written"
for i in $(seq 50); do [ -s "$STARTED_LOG" ] && break; sleep 0.1; done
grep -q 'viewer.exe" "[^"]*README.TXT"' "$STARTED_LOG" || fail "no saver: the read-me was not opened"
[ "$(wc -l <"$STARTED_LOG")" = 1 ] || fail "no saver: something else started: $(cat "$STARTED_LOG")"

# Second run: the saver is back, the read-me is gone.
mv "$WINE_SESSION_DIR/Zephyrine.scr" "$WORK/Zephyrine.scr"
rm "$WORK/README.TXT" "$STARTED_LOG"
start_setup
probe click "$CAPTION" 1 || fail "no read-me: cannot click OK"
expect_setup_ends
cmp -s "$WORK/Zephyrine.scr" "$SYSTEM32/Zephyrine.scr" || fail "no read-me: the saver was not copied"
for i in $(seq 50); do [ -s "$STARTED_LOG" ] && break; sleep 0.1; done
sleep 0.5
[ "$(tr -d '\r' <"$STARTED_LOG" | cut -d' ' -f2-)" = "Zephyrine.scr /c" ] ||
    fail "no read-me: expected only the saver's configuration to start: $(cat "$STARTED_LOG")"
echo PASS
