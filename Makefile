# Entry points; everything else is CMake.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: deps configure build test run bench bench-soft package clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure

run: build
	$(BUILD)/src/ui/menutrave

bench: build
	$(BUILD)/bench/menutrave_bench

# The same benchmarks with the software extended type forced.
SOFT_BUILD ?= build-bench-soft

bench-soft: deps
	cmake -S . -B $(SOFT_BUILD) -G Ninja -DMENUTRAVE_SOFT_EXTENDED=ON -DMENUTRAVE_UI=OFF -DMENUTRAVE_TESTS=OFF
	cmake --build $(SOFT_BUILD) --target menutrave_bench
	$(SOFT_BUILD)/bench/menutrave_bench

# The Debian package, from its own build: the tested optimisation level,
# stripped by CPack, installed under /usr.
PACKAGE_BUILD ?= build-package

package: deps
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_INSTALL_PREFIX=/usr -DMENUTRAVE_TESTS=OFF -DMENUTRAVE_BENCH=OFF \
	  -DMENUTRAVE_SANITIZE=OFF
	cmake --build $(PACKAGE_BUILD)
	cd $(PACKAGE_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
