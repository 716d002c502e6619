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
# Every build keeps -ffp-contract=off from CMakeLists.txt.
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

status=0
reference=
for build in "${builds[@]}"; do
  read -r name compiler flags <<<"$build"
  dir=$root/$name
  args=(-S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVANTARIS_BUILD_TESTS=OFF -DCMAKE_CXX_COMPILER="$compiler")
  [ -n "$flags" ] && args+=(-DCMAKE_CXX_FLAGS_RELEASE="$flags")
  cmake "${args[@]}" >/dev/null
  cmake --build "$dir" --target vantaris -j 4 >/dev/null
  rm -rf "$dir/run" && mkdir "$dir/run"
  (cd "$dir/run" && printf '%s\n' -2000 4000 y | ../vantaris >/dev/null)
  if [ -z "$reference" ]; then
    reference=$dir/run
    echo "$name: $(cd "$dir/run" && sha256sum eclsolar.txt ecllunar.txt | tr '\n' ' ')"
    continue
  fi
  for file in eclsolar.txt ecllunar.txt; do
    if cmp -s "$reference/$file" "$dir/run/$file"; then
      echo "$name: $file identical"
    else
      echo "$name: $file DIFFERS from ${reference%/run}:"
      diff "$reference/$file" "$dir/run/$file" | head -n 10 || true
      status=1
    fi
  done
done
exit $status
