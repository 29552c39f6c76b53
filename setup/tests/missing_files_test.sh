#!/bin/bash
# A package without README.TXT: opening the read-me fails quietly and every other step still
# runs. (A package without the saver is a failed copy: copy_fails_test.sh.)
. "$(dirname "$0")/setup_session.sh"

use_stand_in
timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveActive /d 0 /f >/dev/null
rm "$WORK/README.TXT"
start_setup
probe click "$CAPTION" 1 || fail "no read-me: cannot click OK"
expect_setup_ends
cmp -s "$WORK/Zephyrine.scr" "$SYSTEM32/Zephyrine.scr" || fail "no read-me: the saver was not copied"
[ "$(screen_saving)" = 1 ] || fail "no read-me: screen saving was not switched on"
[ "$(boot_screen_saver)" = Zephyrine.scr ] || fail "no read-me: system.ini was not written"
for i in $(seq 50); do [ -s "$STARTED_LOG" ] && break; sleep 0.1; done
sleep 0.5
[ "$(tr -d '\r' <"$STARTED_LOG" | cut -d' ' -f2-)" = "Zephyrine.scr /c" ] ||
    fail "no read-me: expected only the saver's configuration to start: $(cat "$STARTED_LOG")"
echo PASS
