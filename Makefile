# The two commands the README promises: `make run` and `make test`. Both install what is
# missing first, `make run` only what the window needs. The other targets serve CI,
# development and installing.
BUILD ?= build
INSTALL_BUILD ?= build-install
SAN_BUILD ?= build-sanitize
# WERROR=ON (as CI sets it) makes every compiler warning an error.
WERROR ?= OFF
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
CONFIGURE = cmake -S . -G Ninja -DTAVREL_WERROR=$(WERROR) --log-level=WARNING
JOBS ?= $(shell nproc)
# What an install or the .deb holds: the two programs and the compressed documents.
INSTALLED_TARGETS = tavrel tavrel-cli tavrel_docs
# The tests and benchmarks need packages that `make run` and `make install` leave out.
PROGRAMS_ONLY = -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF
WITH_TESTS = -DTAVREL_BUILD_TESTS=ON -DTAVREL_BUILD_BENCH=ON

.PHONY: deps build run install package-check test screenshots sanitize fuzz fuzz-long fuzz-open bench format format-check \
	tidy clean

deps:
	@bash tools/install-deps.sh all

# Builds what is already installed for; `make run` and `make test` install what is missing.
build:
	@$(CONFIGURE) -B $(BUILD) $(CMAKE_FLAGS) $(WITH_TESTS)
	@cmake --build $(BUILD) -j $(JOBS)

# A build folder made here first leaves the tests out until `make test` or `make build`.
run:
	@bash tools/install-deps.sh run
	@$(CONFIGURE) -B $(BUILD) $(CMAKE_FLAGS) $(if $(wildcard $(BUILD)/CMakeCache.txt),,$(PROGRAMS_ONLY))
	@cmake --build $(BUILD) -j $(JOBS) --target tavrel
	@bash tools/run-app.sh $(BUILD)/ui/tavrel

# Installs the programs, desktop entry, icon, file type, AppStream data and man pages. It
# builds in a folder of its own with the tests and benchmarks left out, so only the programs
# are compiled, and installs them stripped.
PREFIX ?= /usr/local
install:
	@bash tools/install-deps.sh build
	@$(CONFIGURE) -B $(INSTALL_BUILD) $(CMAKE_FLAGS) $(PROGRAMS_ONLY)
	@cmake --build $(INSTALL_BUILD) -j $(JOBS) --target $(INSTALLED_TARGETS)
	@cmake --install $(INSTALL_BUILD) --prefix $(PREFIX) --strip

# What an install and the .deb hold, checked with the desktop and AppStream validators and
# lintian.
package-check: deps
	@$(CONFIGURE) -B $(BUILD) $(CMAKE_FLAGS) $(WITH_TESTS)
	@cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED_TARGETS)
	@bash tools/check-package.sh $(BUILD)

test: deps
	@$(MAKE) --no-print-directory build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Pictures of both windows, drawn offscreen, into $(BUILD)/screenshots.
screenshots: build
	@$(BUILD)/tests/ui/tavrel_screenshots $(BUILD)/screenshots

# The suite again with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets
# built beside it from the same objects (fuzz then finds them built). The windows' suites join
# with SANITIZE_UI=ON; CI leaves them to `make test`, to keep its run short.
SANITIZE_UI ?= OFF
SAN_CONFIGURE = CC=clang CXX=clang++ $(CONFIGURE) -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug \
	-DTAVREL_SANITIZE=address,undefined -DTAVREL_BUILD_BENCH=OFF -DTAVREL_BUILD_FUZZ=ON \
	-DTAVREL_BUILD_UI=$(SANITIZE_UI)
sanitize: deps
	@$(SAN_CONFIGURE)
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
		UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The fuzz targets (tools/run-fuzzers.sh, which finds them as fuzz/CMakeLists.txt does). `fuzz`
# is CI's: each target's seeds and regression seeds run once, then FUZZ_RUNS inputs mutated
# from them from the fixed FUZZ_SEED, so a commit always gives the same result. `fuzz-long`
# fuzzes open-ended, FUZZ_SECONDS a target from a seed of the clock, keeping what it grows in
# $(SAN_BUILD)/fuzz/corpus; `fuzz-open` runs the findings not mended yet. JOBS targets run at
# once; FUZZ_TARGETS="flipper mode2" picks some.
FUZZ_RUNS ?= 3000
FUZZ_SEED ?= 1
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?=
RUN_FUZZERS = FUZZ_JOBS=$(JOBS) FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_SEED=$(FUZZ_SEED) \
	FUZZ_TARGETS="$(FUZZ_TARGETS)" bash tools/run-fuzzers.sh
BUILD_FUZZERS = $(SAN_CONFIGURE) && cmake --build $(SAN_BUILD) -j $(JOBS) --target fuzz_targets
fuzz: deps
	@$(BUILD_FUZZERS)
	@$(RUN_FUZZERS) check $(SAN_BUILD)/fuzz

fuzz-long: deps
	@$(BUILD_FUZZERS)
	@$(RUN_FUZZERS) long $(SAN_BUILD)/fuzz $(FUZZ_SECONDS)

fuzz-open: deps
	@$(BUILD_FUZZERS)
	@$(RUN_FUZZERS) open $(SAN_BUILD)/fuzz

bench: deps
	@$(MAKE) --no-print-directory build
	@bash tools/run-bench.sh $(BUILD)

# clang-tidy over the program's sources (.clang-tidy holds the checks).
tidy: build
	@bash tools/tidy.sh $(BUILD)

format:
	@git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	@rm -rf $(BUILD) $(INSTALL_BUILD) $(SAN_BUILD)
