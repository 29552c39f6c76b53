#!/bin/sh
# The main job: build the native programs and show the saver in a window; with no display,
# render a short animation headless instead and say where it is.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native -j "$(nproc 2>/dev/null || echo 2)" --target zephyrine zephyrine-render
if [ -n "${DISPLAY:-}" ]; then
    exec build/native/x11_host/zephyrine "$@"
fi
out=build/animation
echo "No display (DISPLAY is not set): rendering a short animation headless instead."
mkdir -p "$out"
build/native/tools/zephyrine-render --seed 7 --frames 1200 --every 10 --out-dir "$out"
echo "Frames written to $PWD/$out/ (frame-000010.png ... frame-001200.png)"
