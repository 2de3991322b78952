#!/usr/bin/env bash
# Runs the reader's fuzz target for FUZZ_SECONDS (default 600), seeded with the project's
# fixtures and, when present, the shared real-world corpus. New inputs collect in
# <build>/fuzz/corpus; crashing inputs land in <build>/fuzz/artifacts.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-600}
target="$build/xlsx/xlsx_reader_fuzz"
[ -x "$target" ] || { echo "no fuzz target at $target (build xlsx_reader_fuzz first)" >&2; exit 1; }
work="$build/fuzz"
mkdir -p "$work/corpus" "$work/artifacts"
seeds=("$work/corpus" xlsx/fuzz/seeds tests/fixtures)
if [ -d ../shared/corpus ]; then seeds+=(../shared/corpus); fi
exec "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
  -artifact_prefix="$work/artifacts/" "${seeds[@]}"
