# make run  — set up (first time), build the user interface and the host, start the program.
# make test — set up, build, run every test.
.PHONY: setup build ui host run package test test-ui test-host test-e2e bench clean

BUILD_DIR ?= build
XVFB := xvfb-run -a -s "-screen 0 1920x1080x24"

setup:
	@scripts/setup

ui: setup
	npx vite build --logLevel warn

host: ui
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD_DIR)

build: host

run: build
	./$(BUILD_DIR)/quenlar-studio

# The self-extracting installer for linux-x86_64, in $(BUILD_DIR)/package/.
package: build
	scripts/package --build-dir $(BUILD_DIR)

test-ui: ui
	npx tsc --noEmit -p tsconfig.json
	npx vitest run

test-host: host
	cd $(BUILD_DIR) && ctest --output-on-failure -j 4

test-e2e: ui
	node --test --test-concurrency=1 e2e/

test: build
	$(MAKE) --no-print-directory test-ui test-host test-e2e

bench: build
	@for b in bench/*.sh; do [ -x "$$b" ] && BUILD_DIR=$(BUILD_DIR) "$$b"; done; true

clean:
	rm -rf $(BUILD_DIR) dist
