# The two commands of the README: `make run` and `make test`; `make bench`
# measures the door (a Release build of its own in build-bench).
MAKEFLAGS += --no-print-directory
BUILD  ?= build
ASAN   ?= build-asan
FUZZ   ?= build-fuzz
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 600
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
DEMO   ?= demo
PORT   ?= 2323
BENCH  ?= build-bench

# make install: the door and brovex-look, their manual pages, the README and a sample brovex.ini
# under $(DESTDIR)$(PREFIX).
PREFIX  ?= /usr/local
DESTDIR ?=

WIN32_BUILD ?= build-win32
WIN64_BUILD ?= build-win64
WIN_SOURCES ?= build-winsrc

.PHONY: all deps configure build build-asan run demo test fuzz stress bench clean win32-deps win32 \
	win32-test install dist

all: build

deps:
	@sh scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# The same sources under AddressSanitizer and UndefinedBehaviorSanitizer.
$(ASAN)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBROVEX_SANITIZE=ON

build-asan: deps $(ASAN)/CMakeCache.txt
	cmake --build $(ASAN) -j $(JOBS)

# Builds a demo EleBBS installation under demo/ and runs the door on it at
# this terminal, as a sysop trying it with -local would.
run: build
	@$(BUILD)/mkdemo $(DEMO) >/dev/null
	cd $(DEMO)/node1 && ../../$(BUILD)/brovex -local -sys=../bbs

# The telnet demo: the same installation served on 127.0.0.1:$(PORT) by
# nodehost, a stand-in for the BBS that starts the door for each caller the
# way EleBBS does. Try it with `telnet 127.0.0.1 2323`; Ctrl-C stops it.
# The caller gets UTF-8, for a plain telnet in today's terminals; UTF8=false
# sends the door's own CP437, for SyncTERM and other BBS terminal programs.
UTF8 ?= true
demo: build
	@$(BUILD)/mkdemo $(DEMO) >/dev/null
	$(BUILD)/nodehost -port $(PORT) -demo $(DEMO) -utf8=$(UTF8) \
	  -view 'sh "$(CURDIR)/scripts/demo-view.sh" "@"'

# Every test twice: as built for use, then under the sanitizers, where a
# memory fault, a leak or undefined behaviour fails the test that met it.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# Fifty doors at once on one installation, each a scripted session of 300
# keys (tools/stress.cpp); prints the figures.
stress: build
	$(BUILD)/stress 50 300

# Every fuzz target for FUZZ_SECONDS, one after another (scripts/fuzz.sh).
fuzz:
	@sh scripts/install-deps.sh fuzz
	CC=clang-19 CXX=clang++-19 cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBROVEX_FUZZ=ON
	cmake --build $(FUZZ) -j $(JOBS)
	FUZZ_BUILD=$(FUZZ) sh scripts/fuzz.sh $(FUZZ_SECONDS)

# The Windows door: a 32-bit console program, statically linked, cross-built
# with mingw-w64 into $(WIN32_BUILD)/brovex.exe together with its unit tests.
win32-deps: deps
	@sh scripts/install-win32-deps.sh

# Debian ships utf8proc, libarchive and the picture decoders (libpng,
# libjpeg-turbo, giflib) built for the host only; their source packages are
# fetched from the archive and built with the cross compiler. The mark is
# the last one fetched.
WIN_SOURCES_MARK = $(WIN_SOURCES)/giflib/gif_lib.h
WIN_SOURCE_ARGS = -DBROVEX_UTF8PROC_SOURCE=$(abspath $(WIN_SOURCES))/utf8proc \
	  -DBROVEX_LIBARCHIVE_SOURCE=$(abspath $(WIN_SOURCES))/libarchive \
	  -DBROVEX_LIBPNG_SOURCE=$(abspath $(WIN_SOURCES))/libpng1.6 \
	  -DBROVEX_LIBJPEG_SOURCE=$(abspath $(WIN_SOURCES))/libjpeg-turbo \
	  -DBROVEX_GIFLIB_SOURCE=$(abspath $(WIN_SOURCES))/giflib
$(WIN_SOURCES_MARK): | win32-deps
	@sh scripts/win32-sources.sh $(WIN_SOURCES) >/dev/null

$(WIN32_BUILD)/CMakeCache.txt: | $(WIN_SOURCES_MARK)
	cmake -S . -B $(WIN32_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=Release $(WIN_SOURCE_ARGS)

win32: win32-deps $(WIN32_BUILD)/CMakeCache.txt
	cmake --build $(WIN32_BUILD) -j $(JOBS)
	@sh scripts/win32-check-exe.sh $(WIN32_BUILD)/brovex.exe
	@sh scripts/win32-check-exe.sh $(WIN32_BUILD)/brovex-look.exe

# Proves the Windows build under Wine: the unit tests and a -local session
# on a demo installation. They run as a 64-bit build under wine64, since
# 32-bit Wine needs a kernel that starts 32-bit programs (see
# scripts/install-win32-deps.sh); the 32-bit door is built and checked too.
$(WIN64_BUILD)/CMakeCache.txt: | $(WIN_SOURCES_MARK)
	cmake -S . -B $(WIN64_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release $(WIN_SOURCE_ARGS)

win32-test: win32 $(WIN64_BUILD)/CMakeCache.txt
	cmake --build $(WIN64_BUILD) -j $(JOBS)
	@sh scripts/wine-prefix.sh $(WIN64_BUILD)/wineprefix
	cd $(WIN64_BUILD) && ctest --output-on-failure -j $(JOBS)
	@sh scripts/win32-smoke.sh $(WIN64_BUILD)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The archives sysops get, in dist/: the Linux tar.gz, the Windows zip (the
# 32-bit door of `make win32`, its texts in CP437) and the Debian package,
# each unpacked and checked afterwards (scripts/dist.sh, dist-check.sh).
dist: build win32
	@sh scripts/install-deps.sh dist
	BUILD=$(BUILD) WIN32_BUILD=$(WIN32_BUILD) sh scripts/dist.sh

# Generates its installations in a scratch directory under /tmp, runs every
# scenario and prints one table; fails when a target is missed.
bench: deps
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BENCH) -j $(JOBS) --target brovex brovex-look door_bench
	$(BENCH)/door_bench

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) $(BENCH) $(DEMO) $(WIN32_BUILD) $(WIN64_BUILD) $(WIN_SOURCES) dist
