#!/usr/bin/env bash
# A package build configures with BUILD_TESTING=OFF although GoogleTest and Google Benchmark are
# made unfindable, and defines no test or benchmark target.
#
# Usage: packaging/configure_without_tests_test.sh <cmake>   (from the repository root)
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <cmake>" >&2
  exit 2
fi
cmake=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-no-tests-XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! "$cmake" -S . -B "$work" -G "Unix Makefiles" -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  echo "FAIL: configuring with BUILD_TESTING=OFF needs a test or benchmark package" >&2
  exit 1
fi
targets=$("$cmake" --build "$work" --target help | sed -n 's/^\.\.\. //p' | awk '{print $1}')
leftovers=$(grep -E 'test|bench' <<<"$targets")
if [ -n "$leftovers" ]; then
  echo "FAIL: BUILD_TESTING=OFF still defines: $(tr '\n' ' ' <<<"$leftovers")" >&2
  exit 1
fi
echo "configured without tests: $(wc -l <<<"$targets") targets, none for tests or benchmarks"
