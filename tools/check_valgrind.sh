#!/usr/bin/env bash
# Runs vantaris under valgrind memcheck: the full span -2000..4000 with header
# lines, then two failing runs (input ending at the last-year question, and
# ecllunar.txt a link to /dev/full). Any memcheck error or leak fails the
# script, and so do canon files that differ from those of the same build run
# without valgrind.
#
#   tools/check_valgrind.sh
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"

build=build/valgrind
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target vantaris -j "$(cores)" >/dev/null
program=$PWD/$build/vantaris

memcheck=(valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=all
          --errors-for-leak-kinds=all --track-origins=yes --quiet)

# run NAME EXPECTED_STATUS INPUT [SETUP]: the program under memcheck in a fresh directory.
run() {
  local name=$1 expected=$2 input=$3 setup=${4:-}
  local dir=$build/$name
  rm -rf "$dir" && mkdir -p "$dir"
  [ -n "$setup" ] && (cd "$dir" && eval "$setup")
  local status=0
  (cd "$dir" && printf '%s' "$input" | "${memcheck[@]}" "$program" >stdout 2>stderr) || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "check_valgrind: $name: status $status, wanted $expected" >&2
    cat "$dir/stderr" >&2
    exit 1
  fi
  echo "$name: memcheck clean, status $status"
}

run full-span 0 $'-2000\n4000\ny\n'
mkdir -p "$build/native" && rm -f "$build/native"/ecl*.txt
(cd "$build/native" && printf '%s\n' -2000 4000 y | "$program" >/dev/null)
for file in eclsolar.txt ecllunar.txt; do
  cmp "$build/native/$file" "$build/full-span/$file"
done
echo "full-span: canon files identical to the run without valgrind"

run input-ends 1 $'1999\n'
run lunar-to-dev-full 1 $'1999\n2001\ny\n' 'ln -s /dev/full ecllunar.txt'
