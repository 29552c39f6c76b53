#!/bin/bash
# Setup started from another folder takes the package beside itself: another program named
# Zephyrine.scr and another README.TXT in the working directory are neither copied, opened nor
# started, and a package without the saver is a failed copy even when the working directory has one.
. "$(dirname "$0")/setup_session.sh"

use_stand_in
ELSEWHERE=$WINE_SESSION_DIR/elsewhere
mkdir -p "$ELSEWHERE"
cp "$PROBE" "$ELSEWHERE/Zephyrine.scr"   # started with /c it would only print its usage
echo "not the read-me" >"$ELSEWHERE/README.TXT"

SETUP_FROM=$ELSEWHERE start_setup
probe click "$CAPTION" 1 || fail "cannot click OK"
expect_setup_ends
cmp -s "$WORK/Zephyrine.scr" "$SYSTEM32/Zephyrine.scr" || fail "system32\\Zephyrine.scr is not the package's saver"
[ "$(boot_screen_saver)" = Zephyrine.scr ] || fail "[boot] SCRNSAVE.EXE is '$(boot_screen_saver)'"
for i in $(seq 100); do [ "$(wc -l <"$STARTED_LOG" 2>/dev/null)" = 2 ] && break; sleep 0.1; done
started=$(tr -d '\r' <"$STARTED_LOG" | cut -d' ' -f2-)
grep -qi '^"C:\\windows\\viewer.exe" "[^"]*\\work\\README.TXT"$' <<<"$started" ||
    fail "the package's read-me was not opened: $started"
grep -qx 'Zephyrine.scr /c' <<<"$started" || fail "the package's saver was not started with /c: $started"

# The package without its saver: the copy fails and names the package's file, whatever the
# working directory holds.
rm "$SYSTEM32/Zephyrine.scr" "$WORK/Zephyrine.scr"
before=$(prefix_state)
SETUP_FROM=$ELSEWHERE start_setup
probe key "$CAPTION" return || fail "no saver: cannot press OK"   # posted: OK shows a modal box
expect_failure "no saver"
echo "message: $FAILURE_TEXT"
case $FAILURE_TEXT in
    *'\\work\\Zephyrine.scr could not be copied to\n'*"(error 2)"*) ;;
    *) fail "no saver: the message does not name the package's saver and the missing file: $FAILURE_TEXT" ;;
esac
sleep 0.5   # anything Setup had started would have logged by now
[ "$(prefix_state)" = "$before" ] || fail "no saver: the failed copy changed the system:
$(diff <(echo "$before") <(prefix_state))"
echo PASS
