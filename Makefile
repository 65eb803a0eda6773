# Orvane: `make run` sets up, builds and starts the program; `make test` sets up,
# builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup setup-test page build run test test-core test-page test-e2e test-windows bench clean

all: build

setup:
	scripts/setup.sh

setup-test:
	scripts/setup.sh --test

page: setup
	cd page && npm run build

build: page
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run.sh $(BUILD)/src/shell/orvane

test: setup-test page
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	$(MAKE) test-core test-page test-e2e test-windows

test-core:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-page:
	cd page && ORVANE_STANDIN=$(abspath $(BUILD))/tests/fixtures/standin_server npx vitest run

test-e2e:
	tests/e2e/run.sh $(BUILD)

test-windows:
	scripts/test-windows.sh

bench: build
	bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) page/dist
