# make demo: install what is missing, build, run the main job on the shipped sample catalog.
# make test: install what is missing, build, run every C++ and Python test.
# make asan: the C++ tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in
#   build-asan (leak detection on; any report fails the test that made it).
# make fuzz: the libFuzzer harnesses of tests/fuzz (clang), in build-fuzz; tests/fuzz/run.sh
#   builds and runs them.
PYTHON := /usr/bin/python3
BUILD := build
JOBS ?= $(shell nproc)

.PHONY: all deps build test test-cpp test-python demo bench clean asan fuzz

all: build

deps:
	@sh scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DPython_EXECUTABLE=$(PYTHON) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test-cpp: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-python: build
	PYTHONPATH=$(CURDIR)/$(BUILD)/pkg $(PYTHON) -m pytest -q tests/python

test: test-cpp test-python

demo: build
	PYTHONPATH=$(CURDIR)/$(BUILD)/pkg $(PYTHON) examples/demo.py $(ARGS)

ASAN_BUILD := build-asan
SAN_OPTIONS := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1

asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DPython_EXECUTABLE=$(PYTHON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_OPTIONS) ctest --output-on-failure -j $(JOBS)

FUZZ_BUILD := build-fuzz

fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang (apt-get install clang)"; exit 1; }
	@cmake -S . -B $(FUZZ_BUILD) -DPython_EXECUTABLE=$(PYTHON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORV_FUZZ=ON \
		-DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

clean:
	rm -rf $(BUILD)
