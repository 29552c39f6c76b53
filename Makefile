# The two commands: `make run` shows the saver, `make test` builds everything and runs every test.
PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
CMAKE_COMMON := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHYRINE_WERROR=ON

.PHONY: run test deps native sanitize tsan windows web web-tests web-bench fuzz-build fuzz lint include-check \
  format-check format style bench package deb install uninstall clean

run:
	scripts/run.sh

# Also checks the format, lints and fuzzes for a bounded time.
test: deps native sanitize tsan windows web web-tests fuzz-build
	JOBS=$(JOBS) scripts/test.sh

deps:
	scripts/install-deps.sh all

native:
	cmake -S . -B $(BUILD)/native $(CMAKE_COMMON) -DZEPHYRINE_WAYLAND=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD)/native -j $(JOBS)

sanitize:
	cmake -S . -B $(BUILD)/sanitize $(CMAKE_COMMON) -DZEPHYRINE_SANITIZE=ON -DZEPHYRINE_WAYLAND=ON
	cmake --build $(BUILD)/sanitize -j $(JOBS)

tsan:
	cmake -S . -B $(BUILD)/tsan $(CMAKE_COMMON) -DZEPHYRINE_TSAN=ON
	cmake --build $(BUILD)/tsan -j $(JOBS) --target render_loop_tests

windows:
	cmake -S . -B $(BUILD)/windows $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	cmake --build $(BUILD)/windows -j $(JOBS)

# The web page in build/web/: two single-file WebAssembly modules (with and without SIMD) and the page.
web:
	JOBS=$(JOBS) scripts/build-web.sh

# The portable tests and frame_checksums built by emscripten for node, and the browser tests' driver.
web-tests: web native
	emcmake cmake -S . -B $(BUILD)/wasm-tests -DCMAKE_BUILD_TYPE=Release -DZEPHYRINE_WERROR=ON \
	  -DZEPHYRINE_WASM_TESTS=ON >/dev/null
	cmake --build $(BUILD)/wasm-tests -j $(JOBS)
	scripts/install-node-deps.sh

# The libFuzzer targets, built with clang under ASan and UBSan; `make fuzz` runs them for 30 s each.
fuzz-build:
	cmake -S . -B $(BUILD)/fuzz $(CMAKE_COMMON) -DZEPHYRINE_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target picture_fuzz bmp_file_fuzz

fuzz: fuzz-build
	scripts/fuzz.sh

# clang-tidy over the sources of the native, Windows and WebAssembly builds (their compile databases).
lint: native windows web
	JOBS=$(JOBS) scripts/lint.sh

# Between folders the includes point one way; no two files of saver/, setup/ or winfw/ include each other.
include-check:
	python3 scripts/check-includes.py

format-check:
	scripts/check-format.sh

# Rewrites every tracked C/C++ file that differs from .clang-format.
format:
	scripts/check-format.sh --fix

# Rewrites the tree into the house style: .clang-tidy's braces, then .clang-format.
style: native windows web
	JOBS=$(JOBS) scripts/lint.sh --style

bench: native
	$(BUILD)/native/bench/zephyrine-bench

# The page's cost of a composed and a shown frame in headless chromium, next to native composeFrame.
web-bench: web native
	scripts/install-node-deps.sh
	NODE_PATH=$(BUILD)/node/node_modules node web/bench/page_bench.js $(BUILD)/web $(BUILD)/native/web/compose_timing

package: windows
	cmake --build $(BUILD)/windows --target package_zip

# The Debian packages of the Linux programs: build/zephyrine_<version>_<arch>.deb (the X11 program) and
# build/zephyrine-wayland_<version>_<arch>.deb (the Wayland program). MAINTAINER='Name <address>' names
# who publishes them; without it they carry a placeholder that cannot exist.
# The value reaches cmake through the environment, so no quote in a name can break the command.
export MAINTAINER
deb:
	scripts/install-deps.sh native
	cmake -S . -B $(BUILD)/native $(CMAKE_COMMON) -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  $(if $(MAINTAINER),-DZEPHYRINE_MAINTAINER="$$MAINTAINER",-UZEPHYRINE_MAINTAINER)
	$(MAKE) native
	rm -f $(BUILD)/native/package/zephyrine_*.deb $(BUILD)/native/package/zephyrine-wayland_*.deb
	cd $(BUILD)/native && cpack -G DEB
	rm -f $(BUILD)/zephyrine_*.deb $(BUILD)/zephyrine-wayland_*.deb
	cp $(BUILD)/native/package/zephyrine_*.deb $(BUILD)/native/package/zephyrine-wayland_*.deb $(BUILD)/

# The daemon looks under /usr only: sudo make install PREFIX=/usr.
install: native
	DESTDIR=$(DESTDIR) scripts/install.sh $(BUILD)/native $(PREFIX) $(BUILD)/native/install-created-dirs

uninstall:
	scripts/uninstall.sh "$(DESTDIR)$(PREFIX)" $(BUILD)/native/install-created-dirs

clean:
	rm -rf $(BUILD)
