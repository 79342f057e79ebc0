# The two commands a new machine needs: `make demo` and `make test`.
# Everything lands under build/: build/native (core, builder, unit tests),
# build/windows (the stub and the Windows test programs), build/fuzz.

JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
FUZZ_SECONDS ?= 20

.PHONY: all deps build native windows fuzz-build test layer-check unit-test fuzz-test e2e-test demo dist clean

all: build

deps:
	@scripts/install-deps.sh

build: native windows

native:
	@scripts/install-deps.sh --build-only
	cmake -S . -B build/native -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build/native -j $(JOBS)

windows:
	@scripts/install-deps.sh --build-only
	cmake -S . -B build/windows -G "$(GENERATOR)" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=MinSizeRel -DRQ_JOBS=$(JOBS) >/dev/null
	cmake --build build/windows -j $(JOBS)

fuzz-build:
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G "$(GENERATOR)" -DRQ_FUZZ=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build/fuzz -j $(JOBS)

test: deps build fuzz-build
	$(MAKE) --no-print-directory layer-check unit-test fuzz-test e2e-test

# No include points up a layer, in the product, the builder or bench/ (scripts/check-layers.sh lists them).
layer-check:
	scripts/check-layers.sh

unit-test:
	ctest --test-dir build/native --output-on-failure -j $(JOBS)

fuzz-test:
	scripts/run-fuzzers.sh $(FUZZ_SECONDS)

e2e-test:
	tests/e2e/run.sh

demo: deps build
	scripts/demo.sh

# The release archive: build/dist/rq-installer-VERSION.zip and .tar.gz.
dist: build
	@scripts/install-deps.sh --dist
	scripts/make-dist.py build/native build/windows build/dist

clean:
	rm -rf build
