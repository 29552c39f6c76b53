#!/bin/sh
# The main job: build the native programs and show the saver in a window; with no display,
# render a short animation headless instead (one animated WebP, at the saver's pace) and say where.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native -j "$(nproc 2>/dev/null || echo 2)" --target zephyrine zephyrine-render
if [ -n "${DISPLAY:-}" ]; then
    exec build/native/x11_host/zephyrine "$@"
fi
out=build/zephyrine.webp
echo "No display (DISPLAY is not set): rendering a short animation headless instead."
build/native/tools/zephyrine-render --seed 7 --frames 1200 --every 3 --out "$out"
echo "Animation written to $PWD/$out (400 frames, 13 s; open it in a web browser or image viewer)"
