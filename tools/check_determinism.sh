#!/usr/bin/env bash
# Builds vantaris several ways, runs the full span -2000..4000 with header lines
# in each build and compares both canon files byte for byte with those of the
# release build. Exit status 1 and the first differing lines when any differ.
#
#   tools/check_determinism.sh
#
# Builds: g++ release (the release preset's flags), g++ -O0, g++ -O3
# -march=native; with clang++ present also clang++ -O2 and clang++ -O3
# -march=native. -march=native is skipped where the compiler refuses it.
# Other hosts, through the toolchain files in cmake/toolchains: a static
# 64-bit ARM build run under qemu-aarch64, and a static 32-bit x86 build with
# the x87 arithmetic; each is skipped, with a message, when its compiler or
# emulator is missing. Every build keeps -ffp-contract=off from CMakeLists.txt.
# Each build says how long it took to build and to run.
set -euo pipefail
cd "$(dirname "$0")/.."

root=build/determinism
mkdir -p "$root"

# name, compiler, CMAKE_CXX_FLAGS_RELEASE ("" for CMake's default -O3 -DNDEBUG)
builds=("gcc-release g++ ")
builds+=("gcc-O0 g++ -O0")
accepts_native() { echo 'int main() { return 0; }' | "$1" -x c++ -march=native -o /dev/null - 2>/dev/null; }
accepts_native g++ && builds+=("gcc-O3-native g++ -O3 -march=native")
if command -v clang++ >/dev/null; then
  builds+=("clang-O2 clang++ -O2")
  accepts_native clang++ && builds+=("clang-O3-native clang++ -O3 -march=native")
fi

# name, toolchain file in cmake/toolchains, the program that runs the binary
# ("-" for none), and the commands the build needs with their Debian packages
cross_builds=("aarch64-static aarch64-linux-gnu qemu-aarch64 aarch64-linux-gnu-g++:g++-aarch64-linux-gnu,qemu-aarch64:qemu-user")
cross_builds+=("i686-x87-static i686-linux-gnu - i686-linux-gnu-g++:g++-i686-linux-gnu")

now() { date +%s%N; }
# Seconds since a time from now, to a hundredth.
seconds_since() {
  local hundredths=$((($(now) - $1) / 10000000))
  printf '%d.%02d' $((hundredths / 100)) $((hundredths % 100))
}

status=0
reference=
# check NAME DIR RUNNER CMAKE_ARGS...: builds in DIR, runs the full span and
# compares the files with the reference (the first build checked).
check() {
  local name=$1 dir=$2 runner=$3
  shift 3
  local start
  start=$(now)
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVANTARIS_BUILD_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" --target vantaris -j 4 >/dev/null
  local built
  built=$(seconds_since "$start")
  rm -rf "$dir/run" && mkdir "$dir/run"
  start=$(now)
  (cd "$dir/run" && printf '%s\n' -2000 4000 y | $runner ../vantaris >/dev/null)
  local times="built in $built s, ran in $(seconds_since "$start") s"
  if [ -z "$reference" ]; then
    reference=$dir/run
    echo "$name: $(cd "$dir/run" && sha256sum eclsolar.txt ecllunar.txt | tr '\n' ' ')($times)"
    return
  fi
  local file same=()
  for file in eclsolar.txt ecllunar.txt; do
    if cmp -s "$reference/$file" "$dir/run/$file"; then
      same+=("$file")
    else
      echo "$name: $file DIFFERS from ${reference%/run}:"
      diff "$reference/$file" "$dir/run/$file" | head -n 10 || true
      status=1
    fi
  done
  [ ${#same[@]} -eq 0 ] || echo "$name: ${same[*]} identical ($times)"
}

for build in "${builds[@]}"; do
  read -r name compiler flags <<<"$build"
  args=(-DCMAKE_CXX_COMPILER="$compiler")
  [ -n "$flags" ] && args+=(-DCMAKE_CXX_FLAGS_RELEASE="$flags")
  check "$name" "$root/$name" "" "${args[@]}"
done

for build in "${cross_builds[@]}"; do
  read -r name toolchain runner needs <<<"$build"
  [ "$runner" = - ] && runner=
  missing=()
  for need in ${needs//,/ }; do
    command -v "${need%%:*}" >/dev/null || missing+=("${need%%:*} (Debian: ${need#*:})")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "$name: skipped, not found: ${missing[*]}"
    continue
  fi
  check "$name" "$root/$name" "$runner" --toolchain "cmake/toolchains/$toolchain.cmake"
done
exit $status
