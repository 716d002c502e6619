#!/usr/bin/env bash
# Whole-process wall time and peak memory of the canon run for -2000..4000
# with headers: standard output to /dev/null, the canon files in a temporary
# directory, created new and replacing an earlier canon; then, as a process
# of its own, both canons through the library as vectors (library_run.cpp).
# Usage: bench/whole_run.sh [executable [library_run]] (default
# build/bench/vantaris and build/bench/bench/vantaris_library_run; the
# library's run is left out where there is none).
# RUNS sets the number of timed runs (default 30); the run is pinned to CPU
# BENCH_CPU (default 0) when taskset is there.
set -euo pipefail

exe=$(realpath "${1:-build/bench/vantaris}")
library_run=${2:-build/bench/bench/vantaris_library_run}
[ ! -x "$library_run" ] || library_run=$(realpath "$library_run")
runs=${RUNS:-30}
pin=()
if command -v taskset >/dev/null 2>&1; then
  pin=(taskset -c "${BENCH_CPU:-0}")
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
printf '%s\n' -2000 4000 y >answers

"${pin[@]}" "$exe" <answers >/dev/null
echo "canon files: $(wc -l <eclsolar.txt) solar and $(wc -l <ecllunar.txt) lunar lines," \
  "$(($(wc -c <eclsolar.txt) + $(wc -c <ecllunar.txt))) bytes"

# time LABEL PREPARE [PROGRAM]: the median of $runs runs of the program (or
# PROGRAM, which reads no answers), each after the shell command PREPARE. A
# fresh run creates the files; a replacing one, over the canon of the run
# before, also flushes the new one to the disk.
time_runs() {
  local label=$1 prepare=$2 run="'$exe' <answers"
  [ $# -lt 3 ] || run="'$3'"
  if command -v hyperfine >/dev/null 2>&1; then
    hyperfine --style basic --warmup 3 --runs "$runs" --prepare "$prepare" --export-csv times.csv \
      "${pin[*]} $run" >/dev/null
    # columns: command,mean,stddev,median,user,system,min,max (seconds)
    awk -F, 'NR == 2 { printf "%s wall time: median %.1f ms, mean %.1f ms, min %.1f ms, max %.1f ms (%s runs, hyperfine)\n",
                       "'"$label"'", $4 * 1000, $2 * 1000, $7 * 1000, $8 * 1000, '"$runs"' }' times.csv
  else
    for _ in $(seq "$runs"); do
      sh -c "$prepare"
      start=$(date +%s%N)
      sh -c "${pin[*]} $run" >/dev/null
      echo $((($(date +%s%N) - start) / 1000))
    done | sort -n | awk -v label="$label" '{ t[NR] = $1 } END {
      printf "%s wall time: median %.1f ms, min %.1f ms, max %.1f ms (%d runs, shell loop)\n", label,
             (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) / 1000, t[1] / 1000, t[NR] / 1000, NR }'
  fi
}
time_runs "fresh directory:" "rm -f eclsolar.txt ecllunar.txt"
time_runs "replacing a canon:" "true"
if [ -x "$library_run" ]; then
  echo "library: $("$library_run")"
  time_runs "library, both canons as vectors:" "true" "$library_run"
fi

peak=0
for _ in 1 2 3 4 5; do
  kib=$({ /usr/bin/time -v "${pin[@]}" "$exe" <answers >/dev/null; } 2>&1 |
    awk -F: '/Maximum resident set size/ { print $2 + 0 }')
  if [ "$kib" -gt "$peak" ]; then peak=$kib; fi
done
echo "peak memory: ${peak} KiB maximum resident set (largest of 5 runs)"
