# The two commands of the README: `make run` and `make test`.
MAKEFLAGS += --no-print-directory
BUILD  ?= build
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
DEMO   ?= demo
PORT   ?= 2323

.PHONY: all deps configure build run demo test clean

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

# The telnet demo: the same installation served on 127.0.0.1:$(PORT) by
# nodehost, a stand-in for the BBS that starts the door for each caller the
# way EleBBS does. Try it with `telnet 127.0.0.1 2323`; Ctrl-C stops it.
demo: build
	@$(BUILD)/mkdemo $(DEMO) >/dev/null
	$(BUILD)/nodehost -port $(PORT) -demo $(DEMO) -view 'sh "$(CURDIR)/scripts/demo-view.sh" "@"'

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(DEMO)
