#!/usr/bin/env bash
# Builds everything, the GoogleTest suite and the benchmarks included, as for
# a POSIX host that is not Linux, and runs the suite: the toolchain file
# tools/non_linux/toolchain.cmake keeps this machine's g++ and C library but
# names the system FreeBSD, undefines __linux__ and takes away the interfaces
# only Linux has (tools/non_linux/hide_linux.hpp). So the build leaves out what
# needs Linux (the tests' Linux-only list, the ELF hardening), host/posix.cpp
# compiles its code for other hosts (a hidden temporary name instead of an
# unnamed file, a hard-link backup instead of the exchanging rename), and any
# use of a Linux-only interface elsewhere fails to compile. The program built
# so must import neither renameat2 nor getrandom, and the suite must pass.
#
# What it cannot show: another C library's headers and quirks (macOS, for
# one, has no pipe2), or another kernel's behaviour. Compiler warnings are
# listed, not counted as failures.
#
#   tools/check_non_linux_build.sh
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"

dir=build/non-linux
rm -rf "$dir"
mkdir -p build
log=$dir.log
# stop WHAT: the check failed; nothing after it can pass.
stop() {
  fail "non-Linux POSIX" "$1"
  exit 1
}
cmake -S . -B "$dir" --toolchain tools/non_linux/toolchain.cmake -DVANTARIS_REQUIRE_GTEST=ON \
  -DVANTARIS_BUILD_BENCHMARKS=ON >"$log" 2>&1 || stop "the configure stopped: $(grep -m1 -A3 'CMake Error' "$log" | tr '\n' ' ')"
left_out=$(sed -n 's/^-- Not Linux: the tests that need it are not built (\(.*\))$/\1/p' "$log")
[ -n "$left_out" ] || stop "no line says that the Linux-only tests are left out"
cmake --build "$dir" -j "$(cores)" >>"$log" 2>&1 || stop "the build failed: $(grep -m3 'error' "$log" | tr '\n' ' ')"
warnings=$(grep -c 'warning:' "$log" || true)
[ "$warnings" -eq 0 ] || echo "non-Linux POSIX: $warnings compiler warnings: $(grep 'warning:' "$log" | sort -u | tr '\n' ' ')"
imports=$(readelf --dyn-syms -W "$dir/vantaris" | grep -Eo ' (renameat2|getrandom)(@[^ ]*)?$' || true)
[ -z "$imports" ] || stop "the program imports ${imports//$'\n'/ }"
ctest --test-dir "$dir" -j "$(cores)" --no-tests=error --timeout 300 >>"$log" 2>&1 ||
  stop "the suite: $(grep -E 'tests passed|\(Failed\)' "$log" | tr '\n' ' ')"
echo "non-Linux POSIX: built without $left_out; the program imports neither renameat2 nor getrandom; $(grep -o 'tests failed out of [0-9]*' "$log" | sed 's/.* out of //') tests passed"
