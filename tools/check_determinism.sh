#!/usr/bin/env bash
# Builds vantaris several ways, runs the full span -2000..4000 with header lines
# in each build and checks both canon files against the frozen SHA-256 of
# tests/data/frozen_canon.sha256, and every entry's point through the library
# (tools/determinism/ground_points.cpp) against tests/data/frozen_points.sha256.
# Exit status 1, and the first lines that differ from the release build's,
# when any build gives other files or points.
#
#   tools/check_determinism.sh
#
# Builds: the release preset itself (hardened, as packed), g++ -O0, g++ -O3
# -march=native; with clang++ present also clang++ -O2 and clang++ -O3
# -march=native. -march=native is skipped where the compiler refuses it.
# Other hosts, through the toolchain files in cmake/toolchains, each linked
# statically: 64-bit ARM run under qemu-aarch64, 32-bit x86 with the x87
# arithmetic, big-endian s390x under qemu-s390x and riscv64 under
# qemu-riscv64; each is skipped, with a message, when its compiler or emulator
# is missing. Every build keeps -ffp-contract=off from CMakeLists.txt. Each
# build says its digests and how long it took to build and to run.
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"

root=build/determinism
mkdir -p "$root"

frozen=$PWD/tests/data/frozen_canon.sha256
frozen_points=$PWD/tests/data/frozen_points.sha256
echo "frozen: $(cat "$frozen" "$frozen_points" | tr -s ' \n' '  ')"

# name, compiler, CMAKE_CXX_FLAGS_RELEASE (the release preset comes first, by itself)
builds=("gcc-O0 g++ -O0")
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
cross_builds+=("s390x-static s390x-linux-gnu qemu-s390x s390x-linux-gnu-g++:g++-s390x-linux-gnu,qemu-s390x:qemu-user")
cross_builds+=("riscv64-static riscv64-linux-gnu qemu-riscv64 riscv64-linux-gnu-g++:g++-riscv64-linux-gnu,qemu-riscv64:qemu-user")

now() { date +%s%N; }
# Seconds since a time from now, to a hundredth.
seconds_since() {
  local hundredths=$((($(now) - $1) / 10000000))
  printf '%d.%02d' $((hundredths / 100)) $((hundredths % 100))
}

status=0
reference=
# check NAME DIR RUNNER CONFIGURE...: configures with the command CONFIGURE,
# builds the program in DIR, runs the full span and checks the files against
# the frozen digests; the first build checked is the reference for the diff.
check() {
  local name=$1 dir=$2 runner=$3
  shift 3
  local start
  start=$(now)
  "$@" >/dev/null
  cmake --build "$dir" --target vantaris vantaris_ground_points -j "$(cores)" >/dev/null
  local built
  built=$(seconds_since "$start")
  rm -rf "$dir/run" && mkdir "$dir/run"
  start=$(now)
  (cd "$dir/run" && printf '%s\n' -2000 4000 y | $runner ../vantaris >/dev/null)
  (cd "$dir/run" && $runner ../vantaris_ground_points >ground_points.txt)
  local times="built in $built s, ran in $(seconds_since "$start") s"
  local digests
  digests=$(cd "$dir/run" && sha256sum eclsolar.txt ecllunar.txt ground_points.txt | tr -s ' \n' '  ')
  if (cd "$dir/run" && sha256sum --check --quiet --strict "$frozen" "$frozen_points" >/dev/null 2>&1); then
    echo "$name: as frozen: $digests($times)"
  else
    echo "$name: DIFFERS from the frozen digests: $digests($times)"
    status=1
    local file
    for file in eclsolar.txt ecllunar.txt ground_points.txt; do
      if [ -n "$reference" ] && ! cmp -s "$reference/$file" "$dir/run/$file"; then
        echo "$name: $file against ${reference%/run}:"
        diff "$reference/$file" "$dir/run/$file" | head -n 10 || true
      fi
    done
  fi
  [ -n "$reference" ] || reference=$dir/run
}

check release build/release "" cmake --preset release

for build in "${builds[@]}"; do
  read -r name compiler flags <<<"$build"
  dir=$root/$name
  check "$name" "$dir" "" cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS_RELEASE="$flags"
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
  dir=$root/$name
  check "$name" "$dir" "$runner" cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    --toolchain "cmake/toolchains/$toolchain.cmake"
done
exit $status
