#!/usr/bin/env bash
# Compares the two sheets of the sample price list and says where the report went.
# Usage: scripts/demo.sh <build-folder>   (run from the repository root, as `make demo` does)
set -euo pipefail
build=${1:-build}
program="$build/velmora"
report="$build/demo-report.xlsx"
if [ ! -x "$program" ]; then
  echo "demo: $program not found; build the project first (make build)" >&2
  exit 1
fi
"$program" examples/sample.xlsx 改訂前 改訂後 -o "$report"
echo "demo: report written to $report"
echo "demo: the run log is $(dirname "$(mktemp -u)")/velmora.log"
