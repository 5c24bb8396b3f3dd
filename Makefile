# make demo: install what is missing, build, run the main job on the shipped sample catalog.
# make test: install what is missing, build, run every C++ and Python test.
PYTHON := /usr/bin/python3
BUILD := build
JOBS ?= $(shell nproc)

.PHONY: all deps build test test-cpp test-python demo bench clean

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

clean:
	rm -rf $(BUILD)
