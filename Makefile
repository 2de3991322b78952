# Set-up, build, tests, demo, benchmarks and fuzzing. Every target installs what it needs first.
SAN ?= 0
JOBS ?= $(shell nproc)
# Where `make install` puts the program; DESTDIR, when set, is prepended to every installed path.
PREFIX ?= /usr/local

# SAN=1: AddressSanitizer and UndefinedBehaviorSanitizer. SAN=thread: ThreadSanitizer, built by
# Clang so that the lock annotations are checked too, over the tests that run threads.
ifeq ($(SAN),1)
BUILD := build-san
CMAKE_FLAGS := -DVELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else ifeq ($(SAN),thread)
BUILD := build-tsan
CMAKE_FLAGS := -DVELMORA_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-16
# The tests that run threads: a long sheet copied in another column order, the reader on sheets
# read side by side and in stretches and its pool of texts, the row index of long sheets, the
# writer's row stream and task pool, the detail rows made on two threads and the flagged steps
# listed on several, the run (two books at once, the failure table), the command line's run
# thread, the run log and progress line, the JSON summary's steps laid out on several threads
# and its old file emptied on one, and the window's run on its worker with its calls to the
# event thread.
THREAD_TESTS := ^(Worksheet|ParallelParts|ReaderTextBudget|ReaderStretches|TextPool|RowIndex|WriterRowStream|Save|OrderedBlocks|DetailSheetTest|PairSummaryTest|RunTest|RunOnPreparedHeap|RunLogTest|ProgressLineTest|TwoBooks|CommandLine|RunSummaryJson|ScriptOptions|WindowRun|WindowSession|EventThreadCalls)\.
CTEST_FLAGS := -R '$(THREAD_TESTS)'
# The runtime looks for llvm-symbolizer-16, which only the large llvm-16 package brings; any
# llvm-symbolizer names the frames, and the suppressions match function names. Expanded when the
# tests run, after `deps` has installed it.
export TSAN_OPTIONS = halt_on_error=1 second_deadlock_stack=1 \
  suppressions=$(CURDIR)/tests/tsan_suppressions.txt \
  $(addprefix external_symbolizer_path=,$(shell command -v llvm-symbolizer))
else
BUILD := build
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

.PHONY: deps configure build test demo install uninstall package bench fuzz format format-check clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

demo: build
	./scripts/demo.sh $(BUILD)

# Also writes $(BUILD)/install_manifest.txt, the list of installed files (for uninstalling).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# Removes the files the last `make install` listed (give the same DESTDIR); folders stay.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || \
	  { echo "uninstall: no $(BUILD)/install_manifest.txt: nothing installed" >&2; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | xargs -d '\n' rm -f --

# $(BUILD)/velmora_<version>-1_<arch>.deb, installed under /usr whatever PREFIX says.
package: build
	cd $(BUILD) && cpack -G DEB

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS)
	./scripts/bench.sh build-bench

fuzz: deps
	CXX=clang++-16 CC=clang-16 cmake -S . -B build-fuzz -DVELMORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j $(JOBS) --target xlsx_reader_fuzz report_comparison_fuzz
	./scripts/fuzz.sh build-fuzz reader
	./scripts/fuzz.sh build-fuzz comparison

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build build-san build-tsan build-bench build-fuzz
