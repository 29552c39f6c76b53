#!/bin/bash
# The package as shipped: OK starts the real saver's configuration dialog, and Setup has ended
# while that dialog is still open.
. "$(dirname "$0")/setup_session.sh"

use_stand_in_viewer
start_setup
probe click "$CAPTION" 1 || fail "cannot click OK"
expect_setup_ends
probe wait "Zephyrine configuration" 30 >/dev/null || fail "the saver's configuration dialog did not appear"
cmp -s "$WORK/Zephyrine.scr" "$SYSTEM32/Zephyrine.scr" || fail "system32\\Zephyrine.scr is not the package's saver"
grep -q 'viewer.exe" "[^"]*README.TXT"' "$STARTED_LOG" || fail "the read-me was not opened"
[ -n "${SETUP_SCREENSHOT:-}" ] && wine_screenshot "$SETUP_SCREENSHOT"
probe close "Zephyrine configuration"
echo PASS
