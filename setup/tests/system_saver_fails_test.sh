#!/bin/bash
# A step that makes the copied saver the system's saver fails: system.ini a directory or
# read-only, or the system refusing to switch screen saving on. One message box names the step,
# the system's reason and what Setup had already done; Setup stops there, opens and starts
# nothing, and ends with status 1.
. "$(dirname "$0")/setup_session.sh"

trap 'chattr -i "$SYSTEM_INI" 2>/dev/null; wine_session_stop' EXIT
use_stand_in
cp "$SYSTEM_INI" "$WINE_SESSION_DIR/system.ini.orig"
COPIED='Zephyrine.scr was copied to\nC:\\windows\\system32\\Zephyrine.scr.\n'

# expect_refused <case> <ScreenSaveActive after> <part>...: OK on a prepared system gives one
# message holding every part (C-escaped, as probe prints it).
expect_refused() {
    local what=$1 active=$2 part
    shift 2
    start_setup
    probe key "$CAPTION" return || fail "$what: cannot press OK"   # posted: OK shows a modal box
    expect_failure "$what"
    echo "$what: $FAILURE_TEXT"
    shopt -s nocasematch   # the Windows directory's case is the system's
    for part in "$@"; do
        [[ $FAILURE_TEXT == *"$part"* ]] || fail "$what: the message lacks '$part'"
    done
    shopt -u nocasematch
    [[ $FAILURE_TEXT != *"Unknown error."* ]] || fail "$what: no system message for the error"
    sleep 0.5   # anything Setup had started would have logged by now
    cmp -s "$WORK/Zephyrine.scr" "$SYSTEM32/Zephyrine.scr" || fail "$what: the saver was not copied, as reported"
    [ "$(screen_saving)" = "$active" ] || fail "$what: ScreenSaveActive is '$(screen_saving)', not $active"
    [ ! -s "$STARTED_LOG" ] || fail "$what: Setup opened or started something: $(cat "$STARTED_LOG")"
}

# prepare: the saver not yet installed, screen saving off.
prepare() {
    rm -f "$SYSTEM32/Zephyrine.scr"
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveActive /d 0 /f >/dev/null
}

INI_REFUSED=('Zephyrine.scr could not be made the screen saver in\nC:\\windows\\system.ini:\n\n' '(error '
    "$COPIED" 'Screen saving was switched on; system.ini was left as it was.')

prepare
rm "$SYSTEM_INI"
mkdir "$SYSTEM_INI"
expect_refused "system.ini a directory" 1 "${INI_REFUSED[@]}"
[ -d "$SYSTEM_INI" ] && [ -z "$(ls -A "$SYSTEM_INI")" ] || fail "system.ini a directory: the directory was touched"
rmdir "$SYSTEM_INI"
cp "$WINE_SESSION_DIR/system.ini.orig" "$SYSTEM_INI"

# Read-only: immutable for root, who may write any file; without write permission otherwise.
prepare
chattr +i "$SYSTEM_INI" 2>/dev/null || chmod a-w "$SYSTEM_INI"
if (: >>"$SYSTEM_INI") 2>/dev/null; then
    echo "system.ini read-only: skipped, this file system lets $(id -un) write any file"
else
    expect_refused "system.ini read-only" 1 "${INI_REFUSED[@]}"
    cmp -s "$WINE_SESSION_DIR/system.ini.orig" "$SYSTEM_INI" || fail "system.ini read-only: the file changed"
fi
chattr -i "$SYSTEM_INI" 2>/dev/null
chmod u+w "$SYSTEM_INI"

# The switch is stored in the user's Control Panel\Desktop key; the system refuses when that key
# cannot be written. system.ini is not written either.
prepare
timeout 60 wine "$READ_ONLY_KEY" 'Control Panel\Desktop' || fail "cannot make Control Panel\\Desktop read-only"
expect_refused "switch refused" 0 'Screen saving could not be switched on:\n\n' \
    "$COPIED" 'Screen saving and system.ini were left as they were.'
[ -z "$(boot_screen_saver)" ] || fail "switch refused: system.ini names '$(boot_screen_saver)'"
echo PASS
