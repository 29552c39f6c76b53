#!/bin/bash
# The WebAssembly build's trigonometry and frames under node against the native build's, seed by
# seed, 100,000 frames, as the Windows build's are compared under Wine.
#   frames_test.sh WASM_PROGRAM NATIVE_PROGRAM PICTURE_FOLDER
set -u
wasm_program=$(realpath "$1") native_program=$2 pictures=$(realpath "$3")
runs="7:20000 2026:20000 31337:20000 1:20000 4294967295:20000"
if [ ! -x "$native_program" ]; then
    echo "no native frame_checksums at $native_program: build the native tree first (make native)"
    exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Both at once: each takes a quarter of a minute.
"$native_program" "$pictures" $runs > "$out/native.out" &
native=$!
node --no-experimental-fetch "$wasm_program" "$pictures" $runs > "$out/wasm.out" 2> "$out/wasm.err"
wasm_status=$?
wait $native
native_status=$?
status=0
if [ "$native_status" -ne 0 ] || [ "$wasm_status" -ne 0 ]; then
    echo "native exit $native_status, WebAssembly exit $wasm_status"
    cat "$out/wasm.err"
    status=1
elif ! diff "$out/native.out" "$out/wasm.out"; then
    echo "the WebAssembly build composes other frames than the native build (first differing checkpoint above)"
    status=1
elif [ "$(wc -l < "$out/native.out")" -ne 101 ]; then
    echo "expected the trigonometry line and 100 checkpoints, got $(wc -l < "$out/native.out")"
    status=1
fi
tail -n 5 "$out/native.out"
[ $status -eq 0 ] && echo "PASS: the trigonometry and 100,000 frames identical"
exit $status
