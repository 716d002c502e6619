#!/usr/bin/env bash
# Fuzzes the fuzz targets: builds the fuzz preset (clang++, libFuzzer, ASan,
# UBSan), runs each target for a time budget from its checked-in corpus, adds to
# fuzz/corpus/<target>/found/ the fewest new inputs that reach what the corpus
# did not (the hand-written seeds sit in fuzz/corpus/<target>/ itself), and
# reports the line and branch coverage of the code under test that the whole
# corpus reaches.
#
#   fuzz/run.sh [seconds [target...]]   default 60 s each for dialogue and line_writer;
#                                       commit the changed found/ directories afterwards
#
# A crash, an oracle mismatch or a hang (over 10 s for one input) stops the run
# with a non-zero status and leaves the input in build/fuzz/artifacts/.
set -euo pipefail
. "$(dirname "$0")/../tools/helpers.sh"
cd "$vantaris_source"

budget=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dialogue line_writer)

# The code each target is there to prove.
declare -A sources=(
  [dialogue]="program/dialogue.cpp program/dialogue.hpp"
  [line_writer]="text/line_writer.cpp text/line_writer.hpp"
)
# Longest mutated input: a few answer lines, or a line's worth of pieces.
declare -A max_len=([dialogue]=4096 [line_writer]=512)

cmake --workflow --preset fuzz >/dev/null

cov=build/fuzz-coverage
if command -v llvm-profdata >/dev/null && command -v llvm-cov >/dev/null; then
  cmake -S . -B "$cov" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" >/dev/null
else
  cov=
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build/fuzz/artifacts

for target in "${targets[@]}"; do
  echo "== $target, $budget s"
  seeds=fuzz/corpus/$target
  found=$seeds/found
  fuzzer=build/fuzz/fuzz/${target}_fuzz
  mkdir -p "$work/$target/new" "$found"

  # New inputs go to the first directory; the checked-in corpus is only read.
  set +e
  "$fuzzer" -max_total_time="$budget" -max_len="${max_len[$target]}" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ \
    $([ -f "fuzz/$target.dict" ] && echo "-dict=fuzz/$target.dict") \
    "$work/$target/new" "$seeds" >"$work/$target/log" 2>&1
  status=$?
  set -e
  grep -E 'INITED|DONE|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
    "$work/$target/log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$work/$target/log"
    echo "fuzz/run.sh: $target stopped with status $status; the input is in build/fuzz/artifacts/" >&2
    exit "$status"
  fi

  # The corpus as it stands is the baseline; of the new finds only those that
  # add coverage beyond it join found/, smallest first.
  mkdir "$work/$target/merged"
  find "$seeds" -type f -exec cp {} "$work/$target/merged/" \;
  "$fuzzer" -merge=1 "$work/$target/merged" "$work/$target/new" >"$work/$target/merge.log" 2>&1
  grep -E 'MERGE-OUTER: [0-9]+ new files' "$work/$target/merge.log" || true
  before=$(find "$found" -type f | wc -l)
  for file in "$work/$target/merged"/*; do
    name=$(basename "$file")
    [ -e "$seeds/$name" ] || [ -e "$found/$name" ] || cp "$file" "$found/"
  done
  echo "found/ held $before inputs, now $(find "$found" -type f | wc -l)"

  # Source coverage of the corpus, from a clang build instrumented for it.
  if [ -n "$cov" ]; then
    cmake --build "$cov" --target "${target}_fuzz_replay" -j "$(cores)" >/dev/null 2>&1
    LLVM_PROFILE_FILE="$work/$target/replay.profraw" "$cov/fuzz/${target}_fuzz_replay" "$seeds" |
      tail -n 1
    llvm-profdata merge -sparse "$work/$target/replay.profraw" -o "$work/$target/replay.profdata"
    # shellcheck disable=SC2086 # the list of sources splits on blanks
    llvm-cov report "$cov/fuzz/${target}_fuzz_replay" -instr-profile="$work/$target/replay.profdata" \
      ${sources[$target]}
  fi
done
