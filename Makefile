# The two set-up commands: `make run` and `make test`. Both install what is
# missing (scripts/install-deps), build, and then start Tapwell or run every test.
BUILD ?= build
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 120
# clang-tidy runs two at a time whatever JOBS says: it is memory-hungry, and
# one to two minutes for the whole core on two cores, as busy as the machine is.
TIDY_JOBS ?= 2
RUN_CLANG_TIDY ?= run-clang-tidy-14
CLANG_TIDY ?= clang-tidy-14

.PHONY: all deps deps-run configure configure-win build run test test-native test-wine lint-scripts package package-win test-sanitize format format-check tidy bench fuzz clean

# The sources clang-format keeps in the house style (.clang-format).
FORMATTED = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'cmake/*.cpp')

all: build

# Everything the tests need; `make run` asks only for what building and
# running need (deps-run).
deps:
	@scripts/install-deps test

deps-run:
	@scripts/install-deps

CONFIGURE = cmake --preset native -B $(BUILD)

# The whole native build, tests and benchmarks included; a folder that
# `make run` configured without them is configured again with them. `make
# test` leaves the parts' tests out of it (NATIVE_UNIT_TESTS=OFF): they run
# in the sanitizer build.
NATIVE_UNIT_TESTS ?= ON
configure: deps
	@grep -qs '^TAPWELL_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt && \
	  grep -qs '^TAPWELL_UNIT_TESTS:BOOL=$(NATIVE_UNIT_TESTS)' $(BUILD)/CMakeCache.txt || \
	  $(CONFIGURE) -DTAPWELL_TESTS=ON -DTAPWELL_BENCH=ON -DTAPWELL_UNIT_TESTS=$(NATIVE_UNIT_TESTS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program: a new build folder is configured without the tests, so
# neither GoogleTest nor the test tools are needed to run Tapwell.
run: deps-run
	@test -f $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DTAPWELL_TESTS=OFF -DTAPWELL_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target tapwell tapcheck
	@scripts/run-tapwell $(BUILD)/tapwell

# The stages do not depend on one another but for the native build, and the
# wine and end-to-end tests spend most of their time waiting on windows: they
# run side by side, each stage's output printed whole when it ends. Then the
# slowest tests of all three builds.
TEST_STAGES ?= 4
# The wine tests mostly wait on windows; those that share one prefix take
# turns through a resource lock, the others run beside them.
WINE_TEST_JOBS ?= 4
test: deps
	@$(MAKE) --no-print-directory --output-sync=target -j $(TEST_STAGES) NATIVE_UNIT_TESTS=OFF \
	  format-check tidy lint-scripts test-native test-wine test-sanitize
	@echo "make test: every stage passed; the slowest tests:"
	@scripts/slowest-tests $(BUILD) build-win $(SANITIZE_BUILD)

# The native build's tests: the programs' (the command line, the whole
# program on Xvfb, on sway, KWin and mutter, the package), and with
# NATIVE_UNIT_TESTS=ON the parts' too.
test-native: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The parts' tests under AddressSanitizer and UndefinedBehaviorSanitizer:
# the core's (virtual time, fakes), the X11 and Qt backends' on Xvfb, the
# Qt windows' offscreen, tapcheck's and the parsers' corpora.
test-sanitize: deps
	cmake --preset sanitize -B $(SANITIZE_BUILD)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

format: deps
	clang-format -i $(FORMATTED)

# shellcheck and flake8 over the shell and Python scripts (scripts/lint-scripts).
lint-scripts: deps
	@scripts/lint-scripts

format-check: deps
	@clang-format --dry-run --Werror $(FORMATTED) && echo "format-check: all sources are in the house style"

# clang-tidy (.clang-tidy: bugprone checks and the naming rules) over every
# source: the native build's (the core, the X11 and Wayland backends, the Qt
# windows, the player, tapcheck) with its compile commands, and the Windows
# build's (the Win32 backends and windows) with mingw-w64's, read by clang for
# the mingw target with its own intrinsics. Any finding fails. The GCC flags
# that clang does not know are not findings.
# The libraries of the program are compiled, and read, as one batch a source
# folder (CMake's unity files, which include the sources): findings are
# reported in the checkout's sources and headers only, not in the batch files
# themselves (whose includes of .cpp files are what a batch is) nor in
# generated code.
TIDY_FILTERS = -header-filter='^$(CURDIR)/src/' -line-filter='[{"name":".cpp"},{"name":".h"}]'
MINGW_GCC_DIR ?= $(lastword $(wildcard /usr/lib/gcc/x86_64-w64-mingw32/*-posix))
MINGW_TIDY_ARGS = -extra-arg=--target=x86_64-w64-mingw32 -extra-arg=-nostdinc \
  $(foreach d,$(MINGW_GCC_DIR)/include/c++ $(MINGW_GCC_DIR)/include/c++/x86_64-w64-mingw32 \
    $(MINGW_GCC_DIR)/include/c++/backward /usr/x86_64-w64-mingw32/include \
    $(shell clang-14 -print-resource-dir 2>/dev/null)/include,-extra-arg=-isystem$(d))
tidy: configure configure-win
	$(RUN_CLANG_TIDY) -clang-tidy-binary $(CLANG_TIDY) -p $(BUILD) -j $(TIDY_JOBS) -quiet $(TIDY_FILTERS) \
	  -extra-arg=-Wno-unknown-warning-option '^$(CURDIR)/(src/.*\.cpp|$(BUILD)/src/.*/Unity/[^/]*\.cxx)$$'
	$(RUN_CLANG_TIDY) -clang-tidy-binary $(CLANG_TIDY) -p build-win -j $(TIDY_JOBS) -quiet $(TIDY_FILTERS) \
	  -extra-arg=-Wno-unknown-warning-option $(MINGW_TIDY_ARGS) \
	  '^$(CURDIR)/(src/(frontend/win32|platform/win32)/[^/]*\.cpp|build-win/.*/tapwell_win32[a-z]*\.dir/Unity/[^/]*\.cxx)$$'

# The Windows build (mingw-w64, CMakePresets.json) and its tests under wine.
# One configure of the Windows build, which tidy and the wine tests share.
configure-win: deps
	cmake --preset mingw

test-wine: configure-win
	cmake --build --preset mingw -j $(JOBS)
	ctest --preset mingw -j $(WINE_TEST_JOBS)

# The Debian package of the native build: $(BUILD)/tapwell_<version>-1_<arch>.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# The Windows zip: Tapwell.exe (when built), tapcheck.exe, the help and a read-me.
package-win: deps
	cmake --preset mingw
	cmake --build --preset mingw -j $(JOBS) --target package_win

bench: deps
	cmake --preset bench -B $(BENCH_BUILD)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@scripts/run-benchmarks $(BENCH_BUILD)

# Coverage-guided fuzzing of the parsers (clang's libFuzzer); FUZZ_SECONDS each.
fuzz: deps
	cmake --preset fuzz -B $(FUZZ_BUILD)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD)
