# Entry points; everything else is CMake.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: deps deps-run configure build test run bench bench-soft bench-ratios package clean cross-deps native-calc cross-arm64 \
        cross-windows web serve bench-web web-screenshots report-picture

deps:
	@bash scripts/install-deps.sh

deps-run:
	@bash scripts/install-deps.sh --run

# Tests, benchmarks and the page are switched on here (make run leaves them
# off in the same folder); CMAKE_FLAGS, coming last, may switch them off.
configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DMENUTRAVE_TESTS=ON -DMENUTRAVE_BENCH=ON -DMENUTRAVE_WEB=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure

# Only the window: neither the test tools nor the page's toolchain are needed.
run: deps-run
	cmake -S . -B $(BUILD) -G Ninja -DMENUTRAVE_TESTS=OFF -DMENUTRAVE_BENCH=OFF -DMENUTRAVE_WEB=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target menutrave
	$(BUILD)/src/ui/menutrave

bench: build
	$(BUILD)/bench/menutrave_bench

# Every speed target as a ratio against a floor timed in the same run; the
# page's figure only where the page is built.
bench-ratios: build
	if [ -f build-web/index.html ]; then bash tests/web/npm-ci.sh $(BUILD)/tests/web/npm; fi
	bash bench/ratios.sh $(BUILD)

# The same benchmarks with the software extended type forced.
SOFT_BUILD ?= build-bench-soft

bench-soft: deps
	cmake -S . -B $(SOFT_BUILD) -G Ninja -DMENUTRAVE_SOFT_EXTENDED=ON -DMENUTRAVE_UI=OFF -DMENUTRAVE_TESTS=OFF
	cmake --build $(SOFT_BUILD) --target menutrave_bench
	$(SOFT_BUILD)/bench/menutrave_bench

# The web page, static files only, in build-web/ (the same build as above).
web: configure
	cmake --build $(BUILD) --target menutrave_web

# The page in headless Chromium against the batch command.
bench-web: build
	bash tests/web/npm-ci.sh $(BUILD)/tests/web/npm
	NODE_PATH=$(CURDIR)/$(BUILD)/tests/web/npm/node_modules node bench/web_bench.js build-web $(BUILD)/src/cli/menutrave-calc

# The README's pictures of the page at phone and tablet sizes, in docs/.
web-screenshots: web
	bash tests/web/npm-ci.sh $(BUILD)/tests/web/npm
	NODE_PATH=$(CURDIR)/$(BUILD)/tests/web/npm/node_modules node scripts/web-screenshots.js build-web docs

# The report's first page in docs/relazione.png, from a clean checkout.
report-picture: configure
	bash scripts/report-picture.sh $(BUILD)

# Tries the page on this machine only: http://localhost:8000/
PORT ?= 8000
serve: web
	@echo "menutrave nel browser: http://localhost:$(PORT)/"
	python3 -m http.server --bind 127.0.0.1 --directory build-web $(PORT)

# The Debian package, from its own build: the tested optimisation level,
# stripped by CPack, installed under /usr.
PACKAGE_BUILD ?= build-package

package: deps
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_INSTALL_PREFIX=/usr -DMENUTRAVE_TESTS=OFF -DMENUTRAVE_BENCH=OFF \
	  -DMENUTRAVE_SANITIZE=OFF -DMENUTRAVE_WEB=OFF
	cmake --build $(PACKAGE_BUILD)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# Cross builds, each compared with this machine's build of the batch command:
# ARM64 (core, batch command, tests without the window) run under QEMU, and
# the Windows batch command with the software extended type run under Wine.
ARM64_BUILD ?= build-arm64
WINDOWS_BUILD ?= build-windows
CROSS_FLAGS = -G Ninja -DMENUTRAVE_UI=OFF -DMENUTRAVE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo

cross-deps:
	@bash scripts/install-deps.sh --cross

native-calc: configure
	cmake --build $(BUILD) --target menutrave-calc

cross-arm64: cross-deps native-calc
	cmake -S . -B $(ARM64_BUILD) $(CROSS_FLAGS) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake
	cmake --build $(ARM64_BUILD)
	cd $(ARM64_BUILD) && ctest -j2 --output-on-failure
	python3 scripts/cross-check.py arm64 $(BUILD)/src/cli/menutrave-calc $(ARM64_BUILD)/src/cli/menutrave-calc

cross-windows: cross-deps native-calc
	cmake -S . -B $(WINDOWS_BUILD) $(CROSS_FLAGS) -DMENUTRAVE_TESTS=OFF -DMENUTRAVE_SOFT_EXTENDED=ON \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
	cmake --build $(WINDOWS_BUILD) --target menutrave-calc
	python3 scripts/cross-check.py windows $(BUILD)/src/cli/menutrave-calc $(WINDOWS_BUILD)/src/cli/menutrave-calc.exe

clean:
	rm -rf $(BUILD)
