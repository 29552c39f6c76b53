# The Windows build's trigonometry and frames under Wine against the native build's, seed by seed,
# 100,000 frames.
#   frames_test.sh WINDOWS_PROGRAM NATIVE_PROGRAM PICTURE_FOLDER
set -u
windows_program=$(realpath "$1") native_program=$(realpath "$2") pictures=$(realpath "$3")
runs="7:20000 2026:20000 31337:20000 1:20000 4294967295:20000"
if [ ! -x "$native_program" ]; then
    echo "no native frame_checksums at $native_program: build the native tree first (make native)"
    exit 1
fi
. "$(dirname "$0")/../session.sh"
wine_session_start || exit 1
cd "$WINE_SESSION_DIR"
# Both at once: each takes about half a minute.
"$native_program" "$pictures" $runs > native.out &
native=$!
timeout 240 wine "$windows_program" "$(winepath -w "$pictures")" $runs 2>windows.err | tr -d '\r' > windows.out
windows_status=${PIPESTATUS[0]}
wait $native
native_status=$?
status=0
if [ "$native_status" -ne 0 ] || [ "$windows_status" -ne 0 ]; then
    echo "native exit $native_status, Windows exit $windows_status"
    cat windows.err
    status=1
elif ! diff native.out windows.out; then
    echo "the Windows build composes other frames than the native build (first differing checkpoint above)"
    status=1
elif [ "$(wc -l < native.out)" -ne 101 ]; then
    echo "expected the trigonometry line and 100 checkpoints, got $(wc -l < native.out)"
    status=1
fi
tail -n 5 native.out
[ $status -eq 0 ] && echo "PASS: the trigonometry and 100,000 frames identical"
exit $status
