# The two commands of the README: `make run` and `make test`.
MAKEFLAGS += --no-print-directory
BUILD  ?= build
ASAN   ?= build-asan
FUZZ   ?= build-fuzz
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 600
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
DEMO   ?= demo
PORT   ?= 2323

.PHONY: all deps configure build build-asan run demo test fuzz stress clean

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
demo: build
	@$(BUILD)/mkdemo $(DEMO) >/dev/null
	$(BUILD)/nodehost -port $(PORT) -demo $(DEMO) -view 'sh "$(CURDIR)/scripts/demo-view.sh" "@"'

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

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) $(DEMO)
