#!/usr/bin/env bash
# Proves that plain CMake builds the program on a machine without GoogleTest,
# and that the presets that run the suite refuse to go on without it. GoogleTest
# is made unfindable by rooting CMake's searches for packages, headers and
# libraries in an empty directory (programs are still found):
#
#   plain          cmake -S . -B build/plain, then cmake --build build/plain:
#                  one line says the suite is left out; the program writes the
#                  canon of tests/data/span_1999_2001, and the tests that need
#                  no GoogleTest pass
#   dev, asan, check
#                  cmake --preset NAME stops: GoogleTest is not found
#
# Exit status 1 and what went wrong when a case fails.
#
#   tools/check_plain_build.sh
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"

empty=$PWD/build/no-packages
mkdir -p "$empty"
unfindable=(-DCMAKE_FIND_ROOT_PATH="$empty" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
            -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY)

dir=build/plain
rm -rf "$dir"
if ! cmake -S . -B "$dir" "${unfindable[@]}" >"$dir.log" 2>&1; then
  fail plain "the configure stopped: $(grep -m1 -A3 'CMake Error' "$dir.log" | tr '\n' ' ')"
else
  line=$(grep -x -- '-- GoogleTest not found .*' "$dir.log" || true)
  [ -n "$line" ] || fail plain "no line says that the suite is left out"
  if ! cmake --build "$dir" -j "$(cores)" >>"$dir.log" 2>&1; then
    fail plain "the build failed: $(tail -n 5 "$dir.log" | tr '\n' ' ')"
  else
    rm -rf "$dir/run" && mkdir "$dir/run"
    (cd "$dir/run" && printf '%s\n' 1999 2001 y | ../vantaris >/dev/null)
    for file in eclsolar.txt ecllunar.txt; do
      cmp -s "$dir/run/$file" "tests/data/span_1999_2001/$file" ||
        fail plain "$file differs from tests/data/span_1999_2001"
    done
    ctest --test-dir "$dir" --no-tests=error >>"$dir.log" 2>&1 ||
      fail plain "the tests that need no GoogleTest: $(grep -E 'tests passed|Failed' "$dir.log" | tr '\n' ' ')"
    [ $status -ne 0 ] ||
      echo "plain: built without GoogleTest (\"${line#-- }\"); the canon as tests/data; $(grep -o 'out of [0-9]*' "$dir.log" | sed 's/out of //') tests that need none passed"
  fi
fi

for preset in dev asan check; do
  dir=build/plain-$preset
  rm -rf "$dir"
  if cmake --preset "$preset" -B "$dir" "${unfindable[@]}" >"$dir.log" 2>&1; then
    fail "$preset" "configured without GoogleTest"
  elif ! grep -q 'Could NOT find GTest' "$dir.log"; then
    fail "$preset" "stopped, but not for GoogleTest: $(grep -m1 -A3 'CMake Error' "$dir.log" | tr '\n' ' ')"
  else
    echo "$preset: stops without GoogleTest (\"Could NOT find GTest\")"
  fi
done
exit $status
