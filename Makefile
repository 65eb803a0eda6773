# Orvane: `make run` sets up, builds and starts the program; `make test` sets up,
# builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup setup-test page typecheck lint build format format-check tidy run test test-core test-page test-e2e test-windows bench clean
.DELETE_ON_ERROR:

all: build

# `make test` sets up what the tests need as well (passed on to every prerequisite).
setup:
	scripts/setup.sh $(SETUP_FLAGS)

setup-test: SETUP_FLAGS = --test
setup-test: setup

# The page is built again only when something it is built from changed: its sources (the
# tests aside), its configuration or the lock file. The packages come first.
PAGE_INPUTS := $(shell find page/src page/public -type f ! -name '*.test.ts' ! -name '*.test.tsx' 2>/dev/null) \
  $(wildcard CMakeLists.txt page/index.html page/package.json page/package-lock.json page/vite.config.ts \
    page/tsconfig.json page/tailwind.config.js page/postcss.config.js)

page/dist/index.html: $(PAGE_INPUTS) | setup
	cd page && npm run build

page: page/dist/index.html

# Type checking is part of the tests; its incremental record makes an unchanged page quick.
typecheck: | setup
	cd page && npm run typecheck

# The page's lint (ESLint, with the import boundaries between its folders); an error fails the tests.
lint: | setup
	cd page && npm run lint

# CMake is run here only for a new build folder or other CMAKE_FLAGS; after that the
# build itself runs it again when a CMakeLists.txt changed.
ifeq ($(wildcard $(BUILD)/build.ninja),)
CONFIGURE := yes
else ifneq ($(file < $(BUILD)/.cmake-flags),$(CMAKE_FLAGS))
CONFIGURE := yes
endif

build: page
ifeq ($(CONFIGURE),yes)
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	printf '%s\n' '$(CMAKE_FLAGS)' > $(BUILD)/.cmake-flags
endif
	@[ "$(WERROR)" != ON ] || grep -qx 'ORVANE_WERROR:BOOL=ON' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DORVANE_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

# The C++ sources in the style of .clang-format: `make format` rewrites them,
# `make format-check` (part of `make test`) fails on any difference.
FORMAT_FILES = $(shell git ls-files 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp' 'bench/*.cpp' 'bench/*.hpp')
CLANG_FORMAT ?= clang-format-14

format:
	$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check: | setup
	$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES)

# clang-tidy over src/ with the checks in .clang-tidy (part of `make test`); a source that
# passed is checked again only when it or what it depends on changed (scripts/tidy.sh).
tidy: build
	JOBS=$(JOBS) scripts/tidy.sh $(BUILD)

run: build
	scripts/run.sh $(BUILD)/src/shell/orvane

# The tests build with warnings as errors (kept on in that build folder afterwards).
test: SETUP_FLAGS = --test
test: WERROR = ON
test: format-check typecheck lint build
	$(MAKE) tidy test-core test-page test-e2e test-windows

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
