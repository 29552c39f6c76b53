#!/bin/sh
# Builds the web page into build/web/: the page, its script and two single-file modules, one with
# WebAssembly SIMD (the SSSE3 fills through emscripten's SSE headers) and one without, of which the
# page loads the one the browser runs. Any static server serves the folder, and it also works
# opened as a file.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh web
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
for variant in simd scalar; do
  simd=ON
  [ $variant = scalar ] && simd=OFF
  emcmake cmake -S . -B "build/wasm-$variant" -DCMAKE_BUILD_TYPE=Release -DZEPHYRINE_WERROR=ON \
    -DZEPHYRINE_WASM_SIMD=$simd >/dev/null
  cmake --build "build/wasm-$variant" -j "$jobs" --target web_module
done
rm -rf build/web
mkdir -p build/web
cp web/index.html web/page.js build/wasm-simd/web/zephyrine-simd.js build/wasm-scalar/web/zephyrine-scalar.js build/web/
echo "The page is in $PWD/build/web/ (index.html)"
