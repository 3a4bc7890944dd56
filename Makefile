# Convenience front end for people; CMake and Ninja do the building.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
DESTDIR    ?=

FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= $(patsubst fuzz/%_fuzz.cc,%,$(wildcard fuzz/*_fuzz.cc))

.PHONY: all build test test-fast bench load cluster lint deps install deb play play-remote call play-fresh play-telnet play-web fuzz faults clean

all: build

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(SAN_BUILD)/build.ninja:
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWMBLS_SANITIZE=ON

deps:
	@tools/install-deps.sh

# The programs, the sysop's files, the manual pages and the guide under
# PREFIX; DESTDIR puts the tree somewhere else first, as packagers do. A
# fresh machine gets what the build needs first (scdoc for the pages).
install: deps build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the same tree, installed under /usr, in $(BUILD).
deb: deps build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/wmbls_*.deb

# Every test, in the normal build and again under ASan and UBSan.
test: deps build $(SAN_BUILD)/build.ninja
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The normal build's tests only, for quick rounds while developing.
test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The benchmarks and their ratios (docs/PERFORMANCE.md); each figure is the
# median of BENCH_REPETITIONS runs.
BENCH_REPETITIONS ?= 5
bench: deps build
	$(BUILD)/bench/wmbls_bench --benchmark_repetitions=$(BENCH_REPETITIONS) \
	  --benchmark_report_aggregates_only=true $(BENCH_ARGS)

# LOAD_NODES callers at once (99) for LOAD_SECONDS seconds (60) on the
# module's own line (LOAD_LINE: stdio or tcp), buying, talking and listing,
# with visits killed and hung up at random; then the check that every gift
# was paid once and handed over at most once, no money was made, no file
# torn and no temporary left, and the caller's figures (docs/PERFORMANCE.md).
# Fails when conservation fails. LOAD_ARGS="--seed 42 --keep" and so on.
LOAD_SECONDS ?= 60
LOAD_NODES   ?= 99
LOAD_LINE    ?= stdio
LOAD_ARGS    ?=
load: deps build
	$(BUILD)/wmbls_load --nodes $(LOAD_NODES) --seconds $(LOAD_SECONDS) --line $(LOAD_LINE) \
	  $(LOAD_ARGS)

# The nodes on two hosts sharing the host game's directory on a GlusterFS
# volume (docs/CLUSTER.md), as root: three GlusterFS hosts in network
# namespaces, a replica-3 volume with the board's settings, the load's
# CLUSTER_NODES nodes (99) split between two of them for CLUSTER_SECONDS
# seconds (60), one brick killed and started again, the heal, the bricks
# compared, the figures and the ledger; everything torn down after.
# CLUSTER_DEFAULTS=1 takes GlusterFS's default settings instead, to show
# why the board's are needed (it fails its ledger).
CLUSTER_SECONDS  ?= 60
CLUSTER_NODES    ?= 99
CLUSTER_DEFAULTS ?=
cluster: deps build
	CLUSTER_SECONDS=$(CLUSTER_SECONDS) CLUSTER_NODES=$(CLUSTER_NODES) \
	  CLUSTER_DEFAULTS=$(CLUSTER_DEFAULTS) sh tools/cluster/cluster.sh $(BUILD)

# clang-tidy with the checks of .clang-tidy over every source; any warning
# fails.
lint: deps build
	run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) '$(CURDIR)/(src|tools|tests)/'

# Playing by hand against the demo host in play/ (see docs/SYSOP.md).
# PLAYER="<BBS user name>" picks who calls; PLAY_DIR=<dir> puts the demo
# host elsewhere. A fresh machine gets what the build needs first.
# Each builds only what its visit needs (the module, the demo host's tool,
# the caller's screen tool; the launcher for the fronts, the page for the
# web), so that a first `make play` shows the title soon; `make` and
# `make test` build the rest.
PLAY_TARGETS = wmbls make_demo_host cp437_to_utf8
play: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(PLAY_TARGETS)
	@BUILD=$(BUILD) PLAYER="$(PLAYER)" tools/play.sh local

play-fresh: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(PLAY_TARGETS)
	@BUILD=$(BUILD) PLAYER="$(PLAYER)" tools/play.sh fresh

play-remote: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(PLAY_TARGETS)
	@BUILD=$(BUILD) PLAYER="$(PLAYER)" tools/play.sh remote

call: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(PLAY_TARGETS)
	@BUILD=$(BUILD) tools/play.sh call

# The telnet front for the demo host: telnet localhost 2323 calls in.
# PORT= picks another port, CHARSET=utf-8 sends UTF-8; LOGIN=1 has each
# caller log in as a patient of the demo (the passwords are shown);
# NODES=1-12 hands out other nodes than 1 to 8.
PORT    ?= 2323
CHARSET ?=
LOGIN   ?=
NODES   ?=
play-telnet: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(PLAY_TARGETS) wmbls-launch
	@BUILD=$(BUILD) PLAYER="$(PLAYER)" PORT=$(PORT) CHARSET=$(CHARSET) LOGIN=$(LOGIN) \
	  NODES=$(NODES) tools/play.sh telnet

# The web front for the demo host: http://127.0.0.1:8023/ calls in from a
# browser. WEB_PORT= picks another port, BOARD_PORT= the plain port behind it;
# LOGIN=1 and NODES= as for play-telnet.
WEB_PORT   ?= 8023
BOARD_PORT ?= 2324
play-web: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(PLAY_TARGETS) wmbls-launch web_page
	@BUILD=$(BUILD) PLAYER="$(PLAYER)" WEB_PORT=$(WEB_PORT) BOARD_PORT=$(BOARD_PORT) \
	  LOGIN=$(LOGIN) NODES=$(NODES) tools/play.sh web

# Each fuzz target under libFuzzer (clang) for FUZZ_SECONDS seconds, one
# after the other (some sixteen minutes), from its seed corpus in
# fuzz/corpus/ (FUZZ_TARGETS="visit telnet" picks some); what it finds new stays in
# $(FUZZ_BUILD)/corpus/, crashes in $(FUZZ_BUILD)/<target>-crash-*.
# `make test` replays the seed corpora.
$(FUZZ_BUILD)/build.ninja:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DWMBLS_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"

fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS:%=%_fuzzer)
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target; \
	  echo "fuzzing $$target for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_BUILD)/$${target}_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/$$target- \
	    $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target || exit 1; \
	done

# The crash and fault sweep (docs/RELIABILITY.md): build/wmbls on a whole
# visit and build/setup's install and remove, run with the fault injector
# (tools/faults/) killing them before each file call in turn or failing that
# call (a disk that fills, an I/O error), each run checked and followed by a
# normal one; then the in-process sweep of the machine dying before each
# write; then a hundred pairs of each kind of two setup runs at once on one
# host directory. `make test` runs the quick forms (the kill only, five
# pairs of each kind).
faults: build
	WMBLS_FULL_SWEEP=1 $(BUILD)/wmbls_program_tests --gtest_filter='FaultSweep.Full'
	WMBLS_FULL_SWEEP=1 $(BUILD)/wmbls_program_tests --gtest_filter='FaultSweep.TwoInstallersAtOnceFull'
	$(BUILD)/wmbls_program_tests --gtest_filter='CrashSweep.*'

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
