# The two commands a user needs: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
# The fuzz targets (clang's libFuzzer): `make fuzz` runs each for FUZZ_SECONDS, with FUZZ_JOBS
# processes each; `make test` runs each for a few seconds when clang is there.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_TARGETS := bank_reads bank_check reference_parser number_file engine_searches app_session \
  key_sequences importers

.PHONY: run test deps build build-asan build-fuzz fuzz clean bench

deps:
	@scripts/setup-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELMORANDET_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/velmorandet

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	@if scripts/have-libfuzzer; then \
	  $(MAKE) --no-print-directory build-fuzz && cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS); \
	else \
	  echo "fuzz targets skipped: no clang++ with libFuzzer (scripts/setup-deps --fuzz installs it)"; \
	fi

build-fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELMORANDET_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_seeds $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz:
	@scripts/setup-deps --fuzz
	@$(MAKE) --no-print-directory build-fuzz
	@for t in $(FUZZ_TARGETS); do \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  fuzz/run_fuzzer.sh $(FUZZ_BUILD)/bin/fuzz_$$t $(FUZZ_BUILD)/fuzz-seeds $$t \
	    $(FUZZ_BUILD)/fuzz-work $(FUZZ_SECONDS) $(FUZZ_JOBS) || exit 1; \
	done

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target velmorandet_benchmarks
	bench/run $(BUILD)
	bench/query_bench $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
