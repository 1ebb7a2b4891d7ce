# Entry points; everything else is CMake.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: deps configure build test run bench clean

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

clean:
	rm -rf $(BUILD)
