#!/usr/bin/env bash
# Runs velmora on a list of sheet pairs, several at a time, leaving one report and one JSON
# summary per pair, and ends with a combined status: 0 when no pair has a flagged row, 1 when
# some pair has, 2 when some comparison failed.
#
# Usage: many_comparisons.sh [-j JOBS] [-i INDEX] LIST OUTDIR [VELMORA OPTIONS...]
#   LIST     one comparison per line, three fields separated by tabs: workbook, left sheet,
#            right sheet; empty lines and lines starting with # are skipped
#   OUTDIR   receives NNN.xlsx, NNN.json, NNN.err and NNN.status for the pair on line NNN
#   -j JOBS  comparisons at once (default: the number of processors)
#   -i INDEX only the pair on line INDEX (1-based), as one task of a job array runs it
#   VELMORA OPTIONS go to every run, for example -t 0.5 -d A:C
# The program is $VELMORA, else velmora on the PATH.
set -euo pipefail

usage() {
  echo "usage: $0 [-j JOBS] [-i INDEX] LIST OUTDIR [VELMORA OPTIONS...]" >&2
  exit 2
}

jobs=$(nproc)
index=""
while getopts "j:i:" opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    i) index=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || usage
list=$1
out=$2
shift 2
export VELMORA=${VELMORA:-velmora}
export out
mkdir -p "$out"

# The lines to run, each prefixed with its line number in LIST and a tab.
numbered_lines() {
  awk -v only="$index" '
    /^[[:space:]]*(#|$)/ { next }
    only == "" || NR == only + 0 { print NR "\t" $0 }' "$list"
}

# One comparison, given its numbered line last and the velmora options before it. The status
# goes into NNN.status, because xargs folds every failing status into one.
compare_one() {
  local numbered=${*: -1}
  local options=("${@:1:$#-1}")
  local n book left right
  IFS=$'\t' read -r n book left right <<<"$numbered"
  local name
  name=$(printf '%03d' "$n")
  local status=0
  "$VELMORA" "$book" "$left" "$right" -o "$out/$name.xlsx" --json "$out/$name.json" \
    --exit-code --no-progress "${options[@]}" 2>"$out/$name.err" || status=$?
  echo "$status" >"$out/$name.status"
}
export -f compare_one

lines=$(numbered_lines)
if [ -z "$lines" ]; then
  echo "$0: no pair to compare${index:+ on line $index} in $list" >&2
  exit 2
fi
printf '%s\n' "$lines" |
  xargs -d '\n' -n 1 -P "$jobs" bash -c 'compare_one "$@"' _ "$@" || true

# The combined status: the worst of this run's comparisons; a missing status is a failure.
worst=0
while IFS=$'\t' read -r n _; do
  status_file="$out/$(printf '%03d' "$n").status"
  s=$(cat "$status_file" 2>/dev/null || echo 2)
  case $s in 0 | 1) ;; *) s=2 ;; esac
  if [ "$s" -gt "$worst" ]; then worst=$s; fi
done <<<"$lines"
exit "$worst"
