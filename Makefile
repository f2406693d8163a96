# The commands a user needs: `make run`, `make test`, `make install`, `make package`.
#   make run                    build the browser, the builder and the demo bank; start the browser
#   make test                   build everything twice (release, ASan+UBSan) and run every test;
#                               the engine's tests a third time under ThreadSanitizer
#   make programs               build every program and the demo bank
#   make install [PREFIX=/usr/local] [DESTDIR=]   install the programs, demo bank, manual pages
#   make package                build/velmorandet_VERSION_ARCH.deb (install it with apt-get)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
BUILD := build
ASAN_BUILD := build-asan
TSAN_BUILD := build-tsan
# Warnings are errors in CI (CI=true).
WERROR := $(if $(filter true,$(CI)),ON,OFF)

# cmake runs its own make: without these it would count itself a sub-make of this one and print
# every "Entering directory" line.
unexport MAKEFLAGS MAKELEVEL
CONFIGURE = cmake -S . -B $(1) -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF -DVELMORANDET_WERROR=$(WERROR) $(2) >/dev/null
COMPILE = cmake --build $(1) -j $(JOBS) $(2) -- --no-print-directory

# The fuzz targets (clang's libFuzzer): `make fuzz` runs each for FUZZ_SECONDS, with FUZZ_JOBS
# processes each; `make test` runs each for a few seconds when clang is there.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_TARGETS := bank_reads bank_check reference_parser number_file engine_searches app_session \
  key_sequences importers medline_reader ris_reader bibtex_reader pubmed_xml_reader \
  query_expressions

.PHONY: run test deps deps-run build build-run build-asan build-tsan test-tsan build-fuzz fuzz programs install package clean bench

deps:
	@scripts/setup-deps

deps-run:
	@scripts/setup-deps --run

build-run: deps-run
	@echo "Building the browser, the builder and the demo bank in $(BUILD)/"
	@$(call CONFIGURE,$(BUILD),-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
	@$(call COMPILE,$(BUILD),--target velmorandet_runnable)

build: deps
	@echo "Building everything in $(BUILD)/"
	@$(call CONFIGURE,$(BUILD),-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON)
	@$(call COMPILE,$(BUILD))

build-asan: deps
	@echo "Building everything with AddressSanitizer and UndefinedBehaviorSanitizer in $(ASAN_BUILD)/"
	@$(call CONFIGURE,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DVELMORANDET_SANITIZE=ON)
	@$(call COMPILE,$(ASAN_BUILD))

# The engine's tests (the searches, their threads and their callbacks) under ThreadSanitizer: only
# what they need is built.
build-tsan: deps
	@echo "Building the engine's tests with ThreadSanitizer in $(TSAN_BUILD)/"
	@$(call CONFIGURE,$(TSAN_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORANDET_TSAN=ON)
	@$(call COMPILE,$(TSAN_BUILD),--target velmorandet_search_tests velmorandet_query_tests velmorandet_tools_tests)

# The engine's tests, and the programs' own threads on one bank: an expression's scans run at
# once (velmorandet-query), the reading threads of --add (velmorandet-mkbank).
test-tsan: build-tsan
	@echo "Testing $(TSAN_BUILD)/ (the engine's tests, the expressions' scans, --add's readers)"
	@scripts/run-tsan $(TSAN_BUILD)/bin/velmorandet_search_tests
	@scripts/run-tsan $(TSAN_BUILD)/bin/velmorandet_query_tests --gtest_filter='QueryExpressionSearch*'
	@scripts/run-tsan $(TSAN_BUILD)/bin/velmorandet_tools_tests --gtest_filter='BankGrowth*'

run: build-run
	$(BUILD)/bin/velmorandet

test: build build-asan
	@echo "Testing $(BUILD)/"
	@scripts/ctest-brief $(BUILD) -j $(JOBS)
	@echo "Testing $(ASAN_BUILD)/"
	@scripts/ctest-brief $(ASAN_BUILD) -j $(JOBS)
	@$(MAKE) --no-print-directory test-tsan
	@if scripts/have-libfuzzer; then \
	  $(MAKE) --no-print-directory build-fuzz && echo "Testing $(FUZZ_BUILD)/" && \
	  scripts/ctest-brief $(FUZZ_BUILD) -j $(JOBS); \
	else \
	  echo "fuzz targets skipped: no clang++ with libFuzzer (scripts/setup-deps --fuzz installs it)"; \
	fi

build-fuzz:
	@echo "Building the fuzz targets with clang in $(FUZZ_BUILD)/"
	@$(call CONFIGURE,$(FUZZ_BUILD),-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORANDET_FUZZ=ON -DVELMORANDET_WERROR=OFF)
	@$(call COMPILE,$(FUZZ_BUILD),--target fuzz_seeds $(addprefix fuzz_,$(FUZZ_TARGETS)))

fuzz:
	@scripts/setup-deps --fuzz
	@$(MAKE) --no-print-directory build-fuzz
	@for t in $(FUZZ_TARGETS); do \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  fuzz/run_fuzzer.sh $(FUZZ_BUILD)/bin/fuzz_$$t $(FUZZ_BUILD)/fuzz-seeds $$t \
	    $(FUZZ_BUILD)/fuzz-work $(FUZZ_SECONDS) $(FUZZ_JOBS) || exit 1; \
	done

programs: deps
	@echo "Building every program and the demo bank in $(BUILD)/"
	@$(call CONFIGURE,$(BUILD),-DCMAKE_BUILD_TYPE=Release)
	@$(call COMPILE,$(BUILD),--target velmorandet_programs)

install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: programs
	rm -f $(BUILD)/velmorandet_*.deb
	cd $(BUILD) && cpack -G DEB
	@dpkg-deb -I $(BUILD)/velmorandet_*.deb | grep -E '^ (Package|Version|Depends):' || true

bench: build
	@$(call COMPILE,$(BUILD),--target velmorandet_benchmarks)
	bench/run $(BUILD)
	bench/open_bench $(BUILD)
	bench/formats_bench $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
