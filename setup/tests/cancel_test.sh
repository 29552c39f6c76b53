#!/bin/bash
# Cancel, Escape and the close box end Setup and change nothing Setup could change.
. "$(dirname "$0")/setup_session.sh"

use_stand_in
timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveActive /d 0 /f >/dev/null
before=$(prefix_state)

for way in "click 2" "key escape" "close"; do
    start_setup
    # shellcheck disable=SC2086
    set -- ${way}
    case $1 in
        click) probe click "$CAPTION" "$2" ;;
        key) probe key "$CAPTION" "$2" ;;
        close) probe close "$CAPTION" ;;
    esac || fail "$way: the probe could not reach the dialog"
    expect_setup_ends
    sleep 0.5   # anything Setup had started would have logged by now
    [ "$(prefix_state)" = "$before" ] || fail "$way changed the system:
$(diff <(echo "$before") <(prefix_state))"
done
echo PASS
