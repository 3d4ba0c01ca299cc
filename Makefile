# Everyday commands over CMake. The two set-up commands, ./play and ./check, install the Debian
# packages of dist/packages-play and dist/packages-test and then run `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD := build
PREFIX ?= /usr/local

.PHONY: deps deps-test build run test unit sanitize fuzz bench costs install uninstall package \
        package-check test-fresh clean web web-test

# What building and playing need; deps-test adds what the tests need.
deps:
	@dist/install-packages dist/packages-play

deps-test:
	@dist/install-packages dist/packages-play dist/packages-test

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quelvarin

# Unit and whole-program tests, the same tests under ASan and UBSan, a short fuzzing budget, then
# the packages and the page in a browser.
test: unit sanitize fuzz package-check web-test

unit: deps-test build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The game, the tests and the tools under ASan and UBSan with leak detection: every unit test,
# the whole-program test and the short soak. No suppressions are needed with SDL's dummy drivers.
sanitize: deps-test build
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DQUELV_SANITIZE=ON -DQUELV_BAKE=OFF \
	      -DQUELV_ASSET_DIR=$(CURDIR)/$(BUILD)
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# Six fuzz runs at once, each for a fixed budget (about a minute and a half in all): the mesh
# validator 20 s, the radio reader 20 s, small meshes 60 s, the shipped mesh mutated in place
# 90 s (counting edges only, so that few of its 600 KB inputs are kept), the image blocks 90 s
# and the file loaders 30 s. FUZZ_SECONDS gives every run that long instead (hours offline);
# FUZZ_MESH_LEN caps the small meshes. Crashing inputs land in build-fuzz/crash-*.
FUZZ_SECONDS ?=
FUZZ_MESH_LEN ?= 16384
fuzz: deps-test build
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DQUELV_FUZZ=ON -DQUELV_ASSET_DIR=$(CURDIR)/$(BUILD) \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS)
	@cd build-fuzz && runs=; \
	run() { mkdir -p corpus-$$1; ./$$2 -max_total_time=$(or $(FUZZ_SECONDS),$$3) -print_final_stats=1 \
	  -artifact_prefix=crash-$$1- $$4 corpus-$$1 $$5 > fuzz_$$1.log 2>&1 & runs="$$runs $$1:$$!"; }; \
	run assets fuzz_assets 20 "-dict=../fuzz/mesh.dict -max_len=$(FUZZ_MESH_LEN)" seeds/mesh; \
	run radio fuzz_radio 20 "-dict=../fuzz/radio.dict -max_len=65536" seeds/radio; \
	run mesh fuzz_mesh 60 "-dict=../fuzz/mesh.dict -max_len=$(FUZZ_MESH_LEN)" seeds/mesh; \
	run mesh-whole fuzz_mesh 90 "-max_len=992008 -use_counters=0" seeds/mesh-whole; \
	run images fuzz_images 90 "-max_len=4096" seeds/images; \
	run loaders fuzz_loaders 30 "-max_len=65536" seeds/loaders; \
	failed=; for r in $$runs; do wait $${r#*:} || failed="$$failed $${r%%:*}"; done; \
	for r in $$runs; do n=$${r%%:*}; grep -E '^(#[0-9]+[[:space:]]+DONE|stat::average_exec_per_sec|fuzz_mesh:)' \
	  fuzz_$$n.log | tr '\n' ' ' | sed "s/^/fuzz $$n: /"; echo; done; \
	if [ -n "$$failed" ]; then for n in $$failed; do tail -n 60 fuzz_$$n.log; done; \
	  echo "fuzz: failed:$$failed (inputs in build-fuzz/crash-*)"; exit 1; fi
	@echo "fuzz: no crash"

# The game into PREFIX/lib/games/quelvarin with a link PREFIX/games/quelvarin and its data in
# PREFIX/share/games/quelvarin; DESTDIR stages it. uninstall removes what install put there for the
# same PREFIX and DESTDIR, and the folders it made.
install: build
	dist/install-tree install $(BUILD) "$(PREFIX)" "$(DESTDIR)"

uninstall:
	dist/install-tree uninstall $(BUILD) "$(PREFIX)" "$(DESTDIR)"

# build/quelvarin_VERSION_ARCH.deb and build/quelvarin-data_VERSION_all.deb for /usr, checked by
# lintian and hardening-check; package-check also builds them again in build-repro and compares.
package: deps-test build
	tests/program_package.sh $(BUILD)

package-check: deps-test build
	tests/program_package.sh $(BUILD) build-repro

# A minimal Debian 12 made by debootstrap, where ./play and ./check must pass from nothing, and a
# Debian 13 that validates the AppStream data (as root; some minutes). The base system and the downloads are kept in /var/cache/quelvarin-fresh.
test-fresh: deps-test
	tests/fresh_debian.sh

bench: deps-test build
	./$(BUILD)/quelvarin_bench

# Instructions per pixel of each pass of the benchmark scenes under callgrind (needs valgrind).
costs: deps-test build
	sh tools/pass_costs.sh $(BUILD)

# The game as a static web page in build-web/, with the data files of the native build.
# Debian's emscripten finds its node modules in Debian's folder, whichever node runs it.
WEB := build-web
web: deps-test build
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-emcc -DCMAKE_BUILD_TYPE=Release \
	      -DQUELV_ASSET_DIR=$(CURDIR)/$(BUILD) -DQUELV_WEB_DIR=$(CURDIR)/$(WEB)
	NODE_PATH=/usr/share/nodejs cmake --build build-emcc -j $(JOBS)

# The page in Debian's chromium (npm's playwright-core, at the version of package-lock.json): test
# mode, the same game as native, rides by keys and by a controller, bad data.
web-test: web node_modules/.package-lock.json
	mkdir -p build-emcc/native
	cd $(BUILD) && ./same_game write $(CURDIR)/build-emcc/native
	node tests/web/browser_test.js

node_modules/.package-lock.json: package.json package-lock.json
	npm ci --no-audit --no-fund

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-emcc build-repro build-fresh $(WEB) node_modules
