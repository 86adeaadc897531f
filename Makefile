# The two commands of the README: `make run` and `make test`; `make bench`
# measures the door (a Release build of its own in build-bench).
MAKEFLAGS += --no-print-directory
BUILD  ?= build
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
DEMO   ?= demo
BENCH  ?= build-bench

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@sh scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds a demo EleBBS installation under demo/ and runs the door on it at
# this terminal, as a sysop trying it with -local would.
run: build
	@$(BUILD)/mkdemo $(DEMO) >/dev/null
	cd $(DEMO)/node1 && ../../$(BUILD)/brovex -local -sys=../bbs

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Generates its installations in a scratch directory under /tmp, runs every
# scenario and prints one table; fails when a target is missed.
bench: deps
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BENCH) -j $(JOBS) --target brovex door_bench
	$(BENCH)/door_bench

clean:
	rm -rf $(BUILD) $(BENCH) $(DEMO)
