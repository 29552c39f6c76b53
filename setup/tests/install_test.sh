#!/bin/bash
# OK installs: the saver lands in system32 over an older copy, screen saving is switched on,
# system.ini names the saver, the read-me is opened before the saver's configuration is started,
# and Setup ends without waiting for either.
. "$(dirname "$0")/setup_session.sh"

use_stand_in
echo "an older saver" >"$SYSTEM32/Zephyrine.scr"
timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveActive /d 0 /f >/dev/null

start_setup
probe click "$CAPTION" 1 || fail "cannot click OK"
expect_setup_ends

cmp -s "$WORK/Zephyrine.scr" "$SYSTEM32/Zephyrine.scr" || fail "system32\\Zephyrine.scr is not the package's saver"
[ "$(screen_saving)" = 1 ] || fail "ScreenSaveActive is '$(screen_saving)', not 1"
[ "$(boot_screen_saver)" = Zephyrine.scr ] || fail "[boot] SCRNSAVE.EXE is '$(boot_screen_saver)'"

for i in $(seq 100); do [ "$(wc -l <"$STARTED_LOG" 2>/dev/null)" = 2 ] && break; sleep 0.1; done
sort -n "$STARTED_LOG" | tr -d '\r' | cut -d' ' -f2- >"$WINE_SESSION_DIR/order"
grep -qi 'viewer.exe" "[^"]*README.TXT"$' <(sed -n 1p "$WINE_SESSION_DIR/order") ||
    fail "the read-me was not opened first: $(cat "$WINE_SESSION_DIR/order")"
[ "$(sed -n 2p "$WINE_SESSION_DIR/order")" = "Zephyrine.scr /c" ] ||
    fail "the saver's configuration was not started second with /c: $(cat "$WINE_SESSION_DIR/order")"
echo PASS
