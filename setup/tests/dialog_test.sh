#!/bin/bash
# The running dialog as the user sees it: caption, placement and controls, read back with
# the probe; and Setup's version resource.
. "$(dirname "$0")/setup_session.sh"

start_setup
probe controls "$CAPTION" | tr -d '\r' >"$WINE_SESSION_DIR/controls" || fail "cannot read the dialog"
wine_screenshot "$WINE_SESSION_DIR/dialog.png"
probe close "$CAPTION"
expect_setup_ends

# px= depends on the font the system substitutes; the dialog units do not.
line=$(head -1 "$WINE_SESSION_DIR/controls")
[ "${line#dialog \"$CAPTION\" }" != "$line" ] || fail "caption: $line"
read -r class style exstyle window _ dlu <<<"${line#dialog \"$CAPTION\" }"
[ "$class" = "#32770" ] || fail "class $class"
# The dialog manager adds clip-siblings and 3-D look to the template's style.
(((${style#style=} & 0x90C800C0) == 0x90C800C0)) || fail "$style lacks the template's 0x90C800C0"
(((${exstyle#exstyle=} & 0x00040000) != 0)) || fail "$exstyle lacks WS_EX_APPWINDOW"
[ "${window%,*}" = "window=0,0" ] || fail "not at the top-left corner: $window"
[ "$dlu" = "dlu=185x45" ] || fail "client area $dlu"

# Wine cannot answer WM_GETICON across processes, but it draws the small icon in the caption,
# which is otherwise grey: colour at the icon's place and none further along shows the icon set.
saturation() {
    convert "$WINE_SESSION_DIR/dialog.png" -crop "$1" +repage -colorspace HSL -channel G -separate +channel \
        -format '%[fx:maxima]' info:
}
width=${window##*,}
width=${width%x*}
icon=$(saturation 16x16+3+3)
bar=$(saturation "16x10+$((width - 50))+4")
awk -v icon="$icon" -v bar="$bar" 'BEGIN { exit !(icon > bar + 0.3) }' ||
    fail "no icon in the caption (saturation $icon there, $bar in the bar)"

expected='control 1 Button style=0x50010001 dlu=128,7,50x14 "OK"
control 2 Button style=0x50010000 dlu=128,23,50x14 "Cancel"
control -1 Static style=0x50020000 dlu=7,7,113x28 "Thank you for downloading the Zephyrine screensaver from QUELT! \nClick OK to install."'
actual=$(tail -n +2 "$WINE_SESSION_DIR/controls" | sed 's/ px=[^ ]*//')
[ "$actual" = "$expected" ] || fail "controls differ:
$(diff <(echo "$expected") <(echo "$actual"))"

expected="FileVersion $ZEPHYRINE_VERSION
ProductVersion $ZEPHYRINE_VERSION
CompanyName \"QUELT Software\"
FileDescription \"Zephyrine Setup\"
FileVersion \"$ZEPHYRINE_VERSION\"
InternalName \"Setup\"
LegalCopyright \"Copyright (C) QUELT Software\"
OriginalFilename \"Setup.EXE\"
ProductName \"Zephyrine Screen Saver\"
ProductVersion \"$ZEPHYRINE_VERSION\""
actual=$(probe version "$WORK/Setup.exe" | tr -d '\r')
[ "$actual" = "$expected" ] || fail "version resource differs:
$(diff <(echo "$expected") <(echo "$actual"))"
echo PASS
