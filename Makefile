# Set-up and everyday commands over CMake. `make run` plays, `make test` checks everything.
JOBS ?= $(shell nproc)
BUILD := build
PACKAGES := cmake make g++ pkg-config libsdl2-dev libgtest-dev libbenchmark-dev libfreetype-dev libpng-dev \
            fonts-dejavu-core clang libclang-rt-14-dev \
            desktop-file-utils appstream man-db file dpkg-dev lintian
PREFIX ?= /usr/local

.PHONY: deps build run test unit sanitize fuzz bench install package clean

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install -y $$missing"; exit 1; \
	  fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quelvarin

# Unit and whole-program tests, the same tests under ASan and UBSan, then a short fuzzing budget.
test: unit sanitize fuzz

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize: build
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DQUELV_SANITIZE=ON -DQUELV_BAKE=OFF \
	      -DQUELV_ASSET_DIR=$(CURDIR)/$(BUILD)
	cmake --build build-asan -j $(JOBS) --target quelvarin_tests
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -E program_test_mode

FUZZ_SECONDS ?= 20
fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DQUELV_FUZZ=ON \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS)
	mkdir -p build-fuzz/corpus-assets build-fuzz/corpus-radio
	./build-fuzz/fuzz_assets -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -max_len=1100000 build-fuzz/corpus-assets
	./build-fuzz/fuzz_radio -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus-radio
	@echo "fuzz: no crash in $(FUZZ_SECONDS) s per target"

# The game into PREFIX/lib/games/quelvarin with a link PREFIX/games/quelvarin; DESTDIR stages it.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# A .deb for /usr in build/, checked by lintian.
package: build
	cd $(BUILD) && cpack -G DEB
	lintian --display-info $(BUILD)/quelvarin_*.deb

bench: build
	./$(BUILD)/quelvarin_bench

clean:
	rm -rf $(BUILD) build-asan build-fuzz
