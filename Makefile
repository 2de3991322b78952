# Set-up, build, tests, demo, benchmarks and fuzzing. Every target installs what it needs first.
SAN ?= 0
JOBS ?= $(shell nproc)
# Where `make install` puts the program; DESTDIR, when set, is prepended to every installed path.
PREFIX ?= /usr/local

ifeq ($(SAN),1)
BUILD := build-san
CMAKE_FLAGS := -DVELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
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
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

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
	rm -rf build build-san build-bench build-fuzz
