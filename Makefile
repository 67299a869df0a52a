# Thin wrappers around CMake so that a clean clone needs only `make test`.
BUILD ?= build
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Extra options for the first configure of $(BUILD) or $(DEB_BUILD), for
# example CMAKE_FLAGS=-DEEP_SANITIZE=ON.
CMAKE_FLAGS ?=
# How long `make fuzz` runs each fuzz target, and which ones (all by default).
SECONDS ?= 60
# libFuzzer's random seed; 0 lets it pick one. CI fixes it so that a run
# that fails fails again the same way.
FUZZ_SEED ?= 0
FUZZ_TARGETS ?= $(patsubst tests/fuzz/%_fuzz.cpp,%,$(wildcard tests/fuzz/*_fuzz.cpp))

.PHONY: all build run test bench fuzz clean

all: build

# The development build: warnings are errors here and in CI, never in an
# install or a package build.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEEP_WERROR=ON $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The screen program in the terminal this was typed in, with COM1 and COM2 on
# the PGM-6 simulator. Builds only those two programs, not the tests.
run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target eep pgm6sim
	tools/run-with-simulator.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

$(BENCH_BUILD)/CMakeCache.txt:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DEEP_WERROR=ON -DEEP_TESTS=OFF -DEEP_BENCH=ON

# The benchmarks of the parts, then the whole program: start-up, memory,
# terminal bytes and transfer times (bench/program_bench.py), which fails
# when a figure misses its target.
bench: $(BENCH_BUILD)/CMakeCache.txt
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	./$(BENCH_BUILD)/bench/eep_bench --benchmark_out=$(BENCH_BUILD)/eep_bench.json --benchmark_out_format=json
	python3 bench/program_bench.py --eep $(BENCH_BUILD)/src/eep --pgm6sim $(BENCH_BUILD)/tools/pgm6sim/pgm6sim \
	  --reference $(BENCH_BUILD)/bench/line_reference --benchmark-json $(BENCH_BUILD)/eep_bench.json

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DEEP_WERROR=ON -DEEP_TESTS=OFF -DEEP_FUZZ=ON

# Each fuzz target for $(SECONDS) seconds, on a fresh copy of its committed
# seeds (the committed corpus never grows). A crash input is left in
# $(FUZZ_BUILD)/crashes/ and stops the run.
fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@mkdir -p $(FUZZ_BUILD)/crashes
	@set -e; for t in $(FUZZ_TARGETS); do \
	  echo "== fuzz $$t for $(SECONDS) s"; \
	  rm -rf $(FUZZ_BUILD)/corpus/$$t; mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  cp tests/fuzz/corpus/$$t/* $(FUZZ_BUILD)/corpus/$$t/; \
	  dict=; if [ -f tests/fuzz/$$t.dict ]; then dict=-dict=tests/fuzz/$$t.dict; fi; \
	  ./$(FUZZ_BUILD)/tests/fuzz/$${t}_fuzz $$dict -seed=$(FUZZ_SEED) -max_total_time=$(SECONDS) -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t- \
	    $(FUZZ_BUILD)/corpus/$$t 2>$(FUZZ_BUILD)/fuzz-$$t.log \
	    || { tail -n 60 $(FUZZ_BUILD)/fuzz-$$t.log; echo "fuzz $$t: crash input in $(FUZZ_BUILD)/crashes/"; exit 1; }; \
	  grep -E '^(stat::number_of_executed_units|Done)' $(FUZZ_BUILD)/fuzz-$$t.log || true; \
	done

# eep, pgm6sim, the help files, the manual pages and the documents under
# $(PREFIX), from an optimised, stripped build without the tests (GoogleTest
# is not needed). DESTDIR=/stage puts the whole tree below a staging folder.
PREFIX ?= /usr/local
INSTALL_BUILD ?= build-install
DEB_BUILD ?= build-deb

.PHONY: install deb deb-test

$(INSTALL_BUILD)/CMakeCache.txt:
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DEEP_TESTS=OFF

install: $(INSTALL_BUILD)/CMakeCache.txt
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	cmake --install $(INSTALL_BUILD) --prefix "$(PREFIX)" --strip

# eep_<version>_<arch>.deb in this folder (needs dpkg-dev and file for the
# dependencies): sudo apt install ./eep_*.deb
$(DEB_BUILD)/CMakeCache.txt:
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DEEP_TESTS=OFF $(CMAKE_FLAGS)

deb: $(DEB_BUILD)/CMakeCache.txt
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	cp $(DEB_BUILD)/*.deb .

# The package checked as CI checks it: lintian (no errors), then unpacked
# into a temporary root and run from there, never installed.
deb-test: deb
	python3 tests/install/deb_test.py $(DEB_BUILD)/*.deb .

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(INSTALL_BUILD) $(DEB_BUILD)
