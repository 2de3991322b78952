#!/usr/bin/env bash
# Runs a fuzz target for FUZZ_SECONDS (default 600), seeded with its own seeds, the project's
# fixtures and, when present, the shared real-world corpus.
#   scripts/fuzz.sh [build dir] [reader|comparison]
# reader: xlsx_reader_fuzz, the workbook reader alone. comparison: report_comparison_fuzz, the
# whole comparison from the workbook's bytes to the report's. New inputs collect in
# <build>/fuzz/<target>/corpus; crashing inputs land in <build>/fuzz/<target>/artifacts. One
# worker at the lowest priority, as the machines are shared. libFuzzer's timeout counts wall-clock
# time, which a busy machine stretches many times over for a process at that priority; a hang is
# an input still running after FUZZ_TIMEOUT seconds (default 300).
set -euo pipefail
build=${1:-build-fuzz}
which=${2:-reader}
seconds=${FUZZ_SECONDS:-600}
timeout=${FUZZ_TIMEOUT:-300}
case "$which" in
  reader) target="$build/xlsx/read/xlsx_reader_fuzz"; own_seeds=xlsx/read/fuzz/seeds ;;
  comparison) target="$build/report/report_comparison_fuzz"; own_seeds=report/fuzz/seeds ;;
  *) echo "unknown fuzz target '$which' (reader or comparison)" >&2; exit 2 ;;
esac
[ -x "$target" ] || { echo "no fuzz target at $target (build it first)" >&2; exit 1; }
work="$build/fuzz/$which"
mkdir -p "$work/corpus" "$work/artifacts"
seeds=("$work/corpus" "$own_seeds" tests/fixtures)
if [ -d ../shared/corpus ]; then seeds+=(../shared/corpus); fi
exec nice -n 19 "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout="$timeout" \
  -artifact_prefix="$work/artifacts/" "${seeds[@]}"
