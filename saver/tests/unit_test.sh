# Option matching, the mouse rule and the DirectDraw paths against a failing stand-in device.
. "$(dirname "$0")/saver_session.sh" "$@"
timeout 60 wine unit.exe | tr -d '\r' > unit.out; status=${PIPESTATUS[0]}
cat unit.out
check "unit checks" [ "$status" -eq 0 ]
finish
