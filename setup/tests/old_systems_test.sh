#!/bin/bash
# Setup on the systems Wine can pretend to be: below version 4 OK installs nothing; on the
# Windows 95 family the saver goes into the Windows directory itself.
. "$(dirname "$0")/setup_session.sh"

pretend() {
    timeout 60 wine reg add 'HKCU\Software\Wine\AppDefaults\Setup.exe' /v Version /d "$1" /f >/dev/null ||
        fail "cannot set the version Setup sees"
}

use_stand_in
timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveActive /d 0 /f >/dev/null
before=$(prefix_state)

pretend win31
start_setup
probe click "$CAPTION" 1 || fail "3.10: cannot click OK"
expect_setup_ends
sleep 0.5
[ "$(prefix_state)" = "$before" ] && [ ! -e "$WINEPREFIX/drive_c/windows/Zephyrine.scr" ] ||
    fail "3.10: OK changed the system"

pretend win98
start_setup
probe click "$CAPTION" 1 || fail "4.10: cannot click OK"
expect_setup_ends
cmp -s "$WORK/Zephyrine.scr" "$WINEPREFIX/drive_c/windows/Zephyrine.scr" ||
    fail "4.10: the saver is not in the Windows directory"
[ ! -e "$SYSTEM32/Zephyrine.scr" ] || fail "4.10: the saver went to system32"
[ "$(boot_screen_saver)" = Zephyrine.scr ] || fail "4.10: [boot] SCRNSAVE.EXE is '$(boot_screen_saver)'"
[ "$(screen_saving)" = 1 ] || fail "4.10: screen saving was not switched on"
echo PASS
