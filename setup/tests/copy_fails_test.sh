#!/bin/bash
# A copy that fails (a directory stands where the saver goes, or the package lacks the saver):
# one message box names the file and the reason, and nothing else changes: screen saving,
# system.ini, the installed saver, and nothing is opened or started.
. "$(dirname "$0")/setup_session.sh"

use_stand_in
timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveActive /d 0 /f >/dev/null
mkdir "$SYSTEM32/Zephyrine.scr"
before=$(prefix_state)

start_setup
probe key "$CAPTION" return || fail "directory: cannot press OK"   # posted: OK shows a modal box
expect_failure directory
echo "message: $FAILURE_TEXT"
shopt -s nocasematch   # the Windows directory's case is the system's
case $FAILURE_TEXT in
    *"Zephyrine.scr could not be copied to\nC:\\\\windows\\\\system32\\\\Zephyrine.scr:\n\n"*"(error "[0-9]*")"*) ;;
    *) fail "directory: the message does not name the file, the destination and the reason: $FAILURE_TEXT" ;;
esac
reason=${FAILURE_TEXT#*:\\n\\n}
reason=${reason%% (error*}
[ -n "$reason" ] && [ "$reason" != "Unknown error." ] || fail "directory: no system message for the error: $FAILURE_TEXT"
sleep 0.5   # anything Setup had started would have logged by now
[ "$(prefix_state)" = "$before" ] || fail "directory: the failed copy changed the system:
$(diff <(echo "$before") <(prefix_state))"
[ -d "$SYSTEM32/Zephyrine.scr" ] || fail "directory: the directory in the way was touched"
rmdir "$SYSTEM32/Zephyrine.scr"

# No saver in the package: the same message, with the system's reason for a missing file.
before=$(prefix_state)
rm "$WORK/Zephyrine.scr"
start_setup
probe key "$CAPTION" return || fail "no saver: cannot press OK"
expect_failure "no saver"
echo "message: $FAILURE_TEXT"
case $FAILURE_TEXT in
    *"Zephyrine.scr could not be copied to"*"(error 2)"*) ;;
    *) fail "no saver: the message does not give the missing file's reason: $FAILURE_TEXT" ;;
esac
sleep 0.5
[ "$(prefix_state)" = "$before" ] && [ ! -e "$SYSTEM32/Zephyrine.scr" ] ||
    fail "no saver: the failed copy changed the system"
echo PASS
