#!/usr/bin/env bash
# Fuzzes the console dialogue: builds the fuzz preset (clang++, libFuzzer, ASan,
# UBSan), runs dialogue_fuzz for a time budget from the checked-in corpus, adds
# to fuzz/corpus/dialogue/found/ the fewest new inputs that reach what the
# corpus did not (the hand-written seeds sit in fuzz/corpus/dialogue/ itself),
# and reports the line and branch coverage of the dialogue code that the whole
# corpus reaches.
#
#   fuzz/run.sh [seconds]      default 60; commit the changed found/ afterwards
#
# A crash, an oracle mismatch or a hang (over 10 s for one input) stops the run
# with a non-zero status and leaves the input in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

budget=${1:-60}
seeds=fuzz/corpus/dialogue
found=$seeds/found
fuzzer=build/fuzz/fuzz/dialogue_fuzz

cmake --workflow --preset fuzz >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/new" "$found" build/fuzz/artifacts

# New inputs go to the first directory; the checked-in corpus is only read.
# Mutations stay small (4 KiB); the 1 MiB seed is replayed whole by the tests.
set +e
"$fuzzer" -max_total_time="$budget" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict=fuzz/dialogue.dict -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ \
  "$work/new" "$seeds" >"$work/log" 2>&1
status=$?
set -e
grep -E 'INITED|DONE|^stat::' "$work/log" || true
if [ "$status" -ne 0 ]; then
  tail -n 40 "$work/log"
  echo "fuzz/run.sh: the fuzzer stopped with status $status; the input is in build/fuzz/artifacts/" >&2
  exit "$status"
fi

# The corpus as it stands is the baseline; of the new finds only those that
# add coverage beyond it join found/, smallest first.
mkdir "$work/merged"
find "$seeds" -type f -exec cp {} "$work/merged/" \;
"$fuzzer" -merge=1 "$work/merged" "$work/new" >"$work/merge.log" 2>&1
grep -E 'MERGE-OUTER: [0-9]+ new files' "$work/merge.log" || true
before=$(find "$found" -type f | wc -l)
for file in "$work/merged"/*; do
  name=$(basename "$file")
  [ -e "$seeds/$name" ] || [ -e "$found/$name" ] || cp "$file" "$found/"
done
echo "fuzz/run.sh: found/ held $before inputs, now $(find "$found" -type f | wc -l)"

# Source coverage of the corpus, from a clang build instrumented for it.
if command -v llvm-profdata >/dev/null && command -v llvm-cov >/dev/null; then
  cov=build/fuzz-coverage
  cmake -S . -B "$cov" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" >/dev/null
  cmake --build "$cov" --target dialogue_fuzz_replay -j 4 >/dev/null 2>&1
  LLVM_PROFILE_FILE="$work/replay.profraw" "$cov/fuzz/dialogue_fuzz_replay" "$seeds" | tail -n 1
  llvm-profdata merge -sparse "$work/replay.profraw" -o "$work/replay.profdata"
  llvm-cov report "$cov/fuzz/dialogue_fuzz_replay" -instr-profile="$work/replay.profdata" \
    canon/dialogue.cpp canon/dialogue.hpp
fi
