# make run  — set up (first time), build the user interface and the host, start the program.
# make test — set up and build once, then lint and run every test.
.PHONY: help setup build ui host run package test test-ui test-host test-e2e lint lint-host lint-ui bench bench-table clean screenshot walk
.DEFAULT_GOAL := help

BUILD_DIR ?= build
XVFB := xvfb-run -a -s "-screen 0 1920x1080x24"
HOST_SOURCES = $(shell find src tests tools -name '*.cpp' -o -name '*.h') $(wildcard bench/*.cpp)
# As many tests at once as this run may use processors (nproc counts those the affinity mask allows: a run held
# by taskset to two cores runs two at a time); the browser tests, each a browser of its own, two at most.
JOBS ?= $(shell nproc 2>/dev/null || echo 1)
BROWSER_JOBS := $(shell n=$(JOBS); [ "$$n" -gt 2 ] 2>/dev/null && n=2; [ "$$n" -ge 1 ] 2>/dev/null || n=1; echo $$n)
# What the page's build reads (the folders too: a file added or removed changes them); when none of it changed
# since dist/ was made, the page is not built again.
UI_INPUTS = $(shell find ui -mindepth 1) vite.config.ts tsconfig.json package.json package-lock.json CMakeLists.txt

help:
	@echo "make run        set up, build the page and the host, start the program"
	@echo "make test       set up and build once, then lint and run every test (page, host, end to end)"
	@echo "make build      set up, build the page (dist/) and the host ($(BUILD_DIR)/)"
	@echo "make test-ui    type check and unit tests of the page (needs a set-up tree)"
	@echo "make test-host  host tests through CTest: unit, integration, end to end (needs a build)"
	@echo "make test-e2e   browser tests of the page (needs a build)"
	@echo "make lint       formatting and lint checks"
	@echo "make package    build the self-extracting installer for linux-x86_64 (build/package/)"
	@echo "make walk       a clerk's walk through a contract set of each of the six types under Xvfb (needs a build)"
	@echo "make screenshot docs/editor.png: the editor with its preview, made by the program under Xvfb (needs a build)"
	@echo "make bench      set up, build, run the benchmarks (they print figures)"
	@echo "make bench-table  set up, build, measure the program beside its baselines (a Markdown table)"
	@echo "make setup      install the Debian packages and the npm packages"
	@echo "make clean      remove the build folder and dist/"

setup:
	@scripts/setup

ui: dist/index.html

dist/index.html: $(UI_INPUTS) | setup
	npx vite build --logLevel warn
	@touch $@

# CMake is configured once; the build itself configures again when a CMakeLists file changes.
host: ui
	@[ -f $(BUILD_DIR)/build.ninja ] || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD_DIR)

build: host

run: build
	./$(BUILD_DIR)/quenlar-studio

# The self-extracting installer for linux-x86_64, in $(BUILD_DIR)/package/.
package: build
	scripts/package --build-dir $(BUILD_DIR)

# The test targets run what is already set up and built; `make test` does both once before all of them.
# The type check and the unit tests run in a home and scratch folder of their own, checked empty afterwards (the
# tools are called directly: npx would keep its logs under the home).
UI_HOME = $(abspath $(BUILD_DIR))/test-home-ui
UI_TMP = $(abspath $(BUILD_DIR))/test-tmp-ui
test-ui:
	@sh tests/private_folders.sh clear $(UI_HOME) $(UI_TMP)
	@status=0; \
	export HOME=$(UI_HOME) XDG_DATA_HOME=$(UI_HOME)/.local/share XDG_CONFIG_HOME=$(UI_HOME)/.config \
	  XDG_CACHE_HOME=$(UI_HOME)/.cache XDG_STATE_HOME=$(UI_HOME)/.local/state TMPDIR=$(UI_TMP); \
	node_modules/.bin/tsc --noEmit -p tsconfig.json || status=1; \
	node_modules/.bin/vitest run || status=1; \
	sh tests/private_folders.sh check $(UI_HOME) $(UI_TMP) || status=1; \
	exit $$status

# Every test, the six walks included.
test-host:
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The walk through the program as a user, all six contract types.
walk:
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L walk

# The browser tests run with a home and scratch folder of their own, empty before them and checked empty after them:
# a test that writes under the home, or leaves files in the scratch folder, fails the run and is named.
BROWSER_HOME = $(abspath $(BUILD_DIR))/test-home-browser
BROWSER_TMP = $(abspath $(BUILD_DIR))/test-tmp-browser
test-e2e:
	@sh tests/private_folders.sh clear $(BROWSER_HOME) $(BROWSER_TMP)
	@status=0; \
	HOME=$(BROWSER_HOME) XDG_DATA_HOME=$(BROWSER_HOME)/.local/share XDG_CONFIG_HOME=$(BROWSER_HOME)/.config \
	  XDG_CACHE_HOME=$(BROWSER_HOME)/.cache XDG_STATE_HOME=$(BROWSER_HOME)/.local/state TMPDIR=$(BROWSER_TMP) \
	  node --test --test-concurrency=$(BROWSER_JOBS) tests/browser/ || status=1; \
	sh tests/private_folders.sh check $(BROWSER_HOME) $(BROWSER_TMP) || status=1; \
	exit $$status

lint-ui:
	npx eslint .

lint-host:
	@clang-format --dry-run -Werror $(HOST_SOURCES) && echo "lint-host: the host sources are formatted"

lint: lint-host lint-ui

# The README's picture of the editor, made by the built program itself under Xvfb.
screenshot:
	scripts/screenshot --build $(BUILD_DIR) --out docs/editor.png

# Every part runs even when one before it failed; the failed ones are named at the end and the command fails.
test: build
	@failed=""; \
	for part in lint test-ui test-host test-e2e; do \
	  $(MAKE) --no-print-directory $$part || failed="$$failed $$part"; \
	done; \
	if [ -n "$$failed" ]; then echo "make test: failed:$$failed" >&2; exit 1; fi; \
	echo "make test: lint, test-ui, test-host and test-e2e passed"

bench: build
	@for b in bench/*.sh; do [ "$$b" != bench/table.sh ] && [ -x "$$b" ] && BUILD_DIR=$(BUILD_DIR) "$$b"; done; true

# The README's benchmark table: each figure beside its baseline, measured in the same run.
bench-table: build
	@BUILD_DIR=$(BUILD_DIR) bench/table.sh

clean:
	rm -rf $(BUILD_DIR) dist
