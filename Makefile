# The two commands the README promises: `make run` and `make test`. Both install what is
# missing first. The other targets serve CI and development.
BUILD ?= build
SAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
# WERROR=ON (as CI sets it) makes every compiler warning an error.
WERROR ?= OFF
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
CONFIGURE = cmake -S . -G Ninja -DTAVREL_WERROR=$(WERROR) --log-level=WARNING
JOBS ?= $(shell nproc)

.PHONY: deps build run install package-check test screenshots sanitize fuzz fuzz-long bench format format-check \
	tidy clean

deps:
	@bash tools/install-deps.sh

# Builds what is already installed for; `make run` and `make test` install what is missing.
build:
	@$(CONFIGURE) -B $(BUILD) $(CMAKE_FLAGS)
	@cmake --build $(BUILD) -j $(JOBS)

run: deps
	@$(CONFIGURE) -B $(BUILD) $(CMAKE_FLAGS)
	@cmake --build $(BUILD) -j $(JOBS) --target tavrel
	@bash tools/run-app.sh $(BUILD)/ui/tavrel

# Installs the programs, desktop entry, icon, file type, AppStream data and man pages.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# What an install and the .deb hold, checked with the desktop and AppStream validators.
package-check: build
	@bash tools/check-package.sh $(BUILD)

test: deps
	@$(MAKE) --no-print-directory build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Pictures of both windows, drawn offscreen, into $(BUILD)/screenshots.
screenshots: build
	@$(BUILD)/tests/ui/tavrel_screenshots $(BUILD)/screenshots

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@CC=clang CXX=clang++ $(CONFIGURE) -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug \
		-DTAVREL_SANITIZE=address,undefined -DTAVREL_BUILD_BENCH=OFF
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
		UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Each fuzz target briefly from its seeds (FUZZ_SECONDS each); fuzz-long for the long runs.
FUZZ_SECONDS ?= 20
fuzz: deps
	@CC=clang CXX=clang++ $(CONFIGURE) -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTAVREL_BUILD_FUZZ=ON -DTAVREL_BUILD_UI=OFF -DTAVREL_BUILD_TESTS=OFF \
		-DTAVREL_BUILD_BENCH=OFF
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@bash tools/run-fuzzers.sh $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS)

fuzz-long:
	@$(MAKE) fuzz FUZZ_SECONDS=600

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
	@rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
