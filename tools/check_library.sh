#!/usr/bin/env bash
# Builds the library as its users get it and uses it as they would:
#
#   static     a release build installed into a prefix: the header, the
#              library, the CMake package and vantaris.pc where GNUInstallDirs
#              puts them; examples/ built there with find_package(vantaris 2
#              CONFIG REQUIRED) and with pkg-config, each run and its output
#              compared with examples/eclipses_2024_2030.txt; vantaris.pc
#              names the prefix given to cmake --install; installed again
#              with a relocatable vantaris.pc (VANTARIS_PC_PREFIX=relocatable,
#              as the archives have it), the tree moved elsewhere and both
#              again; find_package with other
#              versions (2.0 found, 1 and 3 not: SameMajorVersion)
#   shared     the same with BUILD_SHARED_LIBS=ON: SONAME libvantaris.so.2,
#              the links libvantaris.so -> .so.2 -> .so.2.0.0, exported the
#              public API and nothing else, the example linked to it
#   parent     a parent project (C++17, BUILD_TESTING on) that takes vantaris
#              with add_subdirectory, and one with FetchContent from this
#              clone's last commit: it builds the example against
#              vantaris::vantaris without building the program, and gets none
#              of vantaris's tests, no CPack, none of its warning flags or
#              -Werror; its install installs nothing of vantaris, or with
#              VANTARIS_INSTALL=ON the library's files alone
#
# With --tree PREFIX, only the example against the library installed in
# PREFIX (an unpacked package), with find_package and with pkg-config (with
# the unpacked root as its sysroot where vantaris.pc names an absolute prefix,
# /usr in the .deb).
# Exit status 1 and what went wrong when a case fails.
#
#   tools/check_library.sh [--tree PREFIX]
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"
source=$PWD
tree=
if [ "${1:-}" = --tree ] && [ $# -eq 2 ]; then
  tree=$(realpath "$2")
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
elif [ $# -eq 0 ]; then
  root=$PWD/build/library
  rm -rf "$root"
  mkdir -p "$root"
else
  echo "usage: tools/check_library.sh [--tree PREFIX]" >&2
  exit 2
fi
expected=$source/examples/eclipses_2024_2030.txt


# check_output CASE PROGRAM: the example's output as checked in.
check_output() {
  if "$2" >"$2.out" 2>&1 && cmp -s "$2.out" "$expected"; then
    echo "$1: the example's output as in examples/eclipses_2024_2030.txt"
  else
    fail "$1" "the example's output differs: $(diff "$expected" "$2.out" | head -n 5 | tr '\n' ' ')"
  fi
}

# with_cmake CASE PREFIX: examples/ configured against PREFIX, built and run.
with_cmake() {
  local dir=$root/$1
  quiet "$dir.log" cmake -S examples -B "$dir" -DCMAKE_PREFIX_PATH="$2" -DCMAKE_BUILD_TYPE=Release
  quiet "$dir.log" cmake --build "$dir"
  check_output "$1" "$dir/eclipses"
}

# with_pkg_config CASE PREFIX LIBDIR [SYSROOT]: the example compiled by hand
# with the flags pkg-config gives.
with_pkg_config() {
  local dir=$root/$1 flags
  mkdir -p "$dir"
  flags=$(PKG_CONFIG_PATH=$2/$3/pkgconfig PKG_CONFIG_SYSROOT_DIR=${4:-} pkg-config --cflags --libs vantaris)
  # shellcheck disable=SC2086 # the flags are words
  c++ -std=c++17 -o "$dir/eclipses" examples/eclipses.cpp $flags
  LD_LIBRARY_PATH=$2/$3 check_output "$1 ($flags)" "$dir/eclipses"
}

if [ -n "$tree" ]; then
  pc=$(cd "$tree" && find . -path '*/pkgconfig/vantaris.pc' | sed 's|^\./||')
  pc_prefix=$(sed -n 's/^prefix=//p' "$tree/$pc")
  sysroot=
  [[ $pc_prefix != /* ]] || sysroot=${tree%"$pc_prefix"}
  with_cmake tree-cmake "$tree"
  with_pkg_config tree-pkg-config "$tree" "$(dirname "$(dirname "$pc")")" "$sysroot"
  exit $status
fi

# install_build NAME OPTIONS...: a release build of the library installed
# into $root/NAME-prefix; prints the library directory under it.
install_build() {
  local name=$1
  shift
  quiet "$root/$name.log" cmake -S . -B "$root/$name" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@"
  quiet "$root/$name.log" cmake --build "$root/$name" -j "$(cores)"
  quiet "$root/$name.log" cmake --install "$root/$name" --prefix "$root/$name-prefix"
  grep -m1 '^CMAKE_INSTALL_LIBDIR:' "$root/$name/CMakeCache.txt" | cut -d= -f2
}

# The static library.
libdir=$(install_build static)
prefix=$root/static-prefix
version=$(project_version)
wanted="include/vantaris/canon.hpp
$libdir/cmake/vantaris/vantarisConfig.cmake
$libdir/cmake/vantaris/vantarisConfigVersion.cmake
$libdir/cmake/vantaris/vantarisTargets-release.cmake
$libdir/cmake/vantaris/vantarisTargets.cmake
$libdir/libvantaris.a
$libdir/pkgconfig/vantaris.pc"
got=$(cd "$prefix" && find include "$libdir" -type f | sort)
if [ "$got" = "$wanted" ]; then
  echo "static: installed $(echo "$got" | tr '\n' ' ')"
else
  fail static "installed files: $(diff <(echo "$wanted") <(echo "$got") | tr '\n' ' ')"
fi
[ "$(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --modversion vantaris)" = "$version" ] ||
  fail static "pkg-config --modversion is not $version"
[ "$(sed -n 's/^prefix=//p' "$prefix/$libdir/pkgconfig/vantaris.pc")" = "$prefix" ] ||
  fail static "vantaris.pc does not name the prefix $prefix: $(grep '^prefix=' "$prefix/$libdir/pkgconfig/vantaris.pc")"
with_cmake static-cmake "$prefix"
with_pkg_config static-pkg-config "$prefix" "$libdir"
VANTARIS_PC_PREFIX=relocatable quiet "$root/static.log" cmake --install "$root/static" --prefix "$root/relocatable-prefix"
mv "$root/relocatable-prefix" "$root/moved-prefix"
with_cmake moved-cmake "$root/moved-prefix"
with_pkg_config moved-pkg-config "$root/moved-prefix" "$libdir"

# find_package with the versions a user may ask for.
mkdir -p "$root/versions"
cat >"$root/versions/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(versions LANGUAGES CXX)
find_package(vantaris ${WANTED} CONFIG)
message(STATUS "found: ${vantaris_FOUND} ${vantaris_VERSION}")
EOF
before=$status
for case in 2:1 2.0:1 1:0 3:0; do
  asked=${case%:*} found=${case#*:}
  line=$(cmake -S "$root/versions" -B "$root/versions/build-$asked" -DWANTED="$asked" \
    -DCMAKE_PREFIX_PATH="$root/moved-prefix" 2>&1 | grep -- '-- found:' || true)
  case $found:$line in
    1:"-- found: 1 $version" | 0:"-- found: 0 "*) ;;
    *) fail versions "find_package(vantaris $asked): \"$line\"" ;;
  esac
done
[ $status -ne $before ] ||
  echo "versions: find_package(vantaris 2) and (vantaris 2.0) find $version; 1 and 3 do not"

# The shared library.
libdir=$(install_build shared -DBUILD_SHARED_LIBS=ON)
prefix=$root/shared-prefix
links="$(readlink "$prefix/$libdir/libvantaris.so") $(readlink "$prefix/$libdir/libvantaris.so.2")"
[ "$links" = "libvantaris.so.2 libvantaris.so.$version" ] ||
  fail shared "libvantaris.so and libvantaris.so.2 lead to $links"
soname=$(readelf -dW "$prefix/$libdir/libvantaris.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libvantaris.so.2 ] || fail shared "SONAME \"$soname\""
api="VANTARIS_2
vantaris::canon(int, int)@@VANTARIS_2
vantaris::julian_day(int, int, int, double)@@VANTARIS_2
vantaris::lunar_canon(int, int)@@VANTARIS_2
vantaris::lunar_canon_entry::line[abi:cxx11]() const@@VANTARIS_2
vantaris::next_lunar_eclipse(double)@@VANTARIS_2
vantaris::next_solar_eclipse(double)@@VANTARIS_2
vantaris::previous_lunar_eclipse(double)@@VANTARIS_2
vantaris::previous_solar_eclipse(double)@@VANTARIS_2
vantaris::solar_canon(int, int)@@VANTARIS_2
vantaris::solar_canon_entry::line[abi:cxx11]() const@@VANTARIS_2
vantaris::visit_canon(int, int, vantaris::canon_visitor&)@@VANTARIS_2"
exported=$(nm -D --defined-only --with-symbol-versions "$prefix/$libdir/libvantaris.so.$version" |
  cut -d' ' -f3- | c++filt | LC_ALL=C sort)
if [ "$exported" = "$api" ]; then
  echo "shared: SONAME $soname, $(echo "$exported" | wc -l) symbols exported, the public API"
else
  fail shared "exported: $(diff <(echo "$api") <(echo "$exported") | tr '\n' ' ')"
fi
with_cmake shared-cmake "$prefix"
readelf -dW "$root/shared-cmake/eclipses" | grep -q 'NEEDED.*\[libvantaris\.so\.2\]' ||
  fail shared-cmake "the example does not load libvantaris.so.2"
with_pkg_config shared-pkg-config "$prefix" "$libdir"

# parent HOW: a parent project that takes vantaris by HOW (add_subdirectory
# or FetchContent), in C++17, its own tests on.
parent() {
  local how=$1 dir=$root/parent-$1 before=$status
  mkdir -p "$dir/source"
  cat >"$dir/source/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES CXX)
include(CTest)
set(CMAKE_CXX_STANDARD 17)
if("$how" STREQUAL "subdirectory")
  add_subdirectory("$source" vantaris)
else()
  include(FetchContent)
  FetchContent_Declare(vantaris GIT_REPOSITORY "$source" GIT_TAG $(git rev-parse HEAD))
  FetchContent_MakeAvailable(vantaris)
endif()
add_executable(eclipses "$source/examples/eclipses.cpp")
target_link_libraries(eclipses PRIVATE vantaris::vantaris)
add_test(NAME parent_test COMMAND eclipses)
EOF
  quiet "$dir.log" cmake -S "$dir/source" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  quiet "$dir.log" cmake --build "$dir/build" -j "$(cores)"
  check_output "parent $how" "$dir/build/eclipses"
  local tests
  tests=$(ctest --test-dir "$dir/build" -N | sed -n 's/^ *Test *#[0-9]*: //p' | tr '\n' ' ')
  [ "$tests" = "parent_test " ] || fail "parent $how" "its tests are: $tests"
  [ ! -e "$dir/build/CPackConfig.cmake" ] || fail "parent $how" "CPack is configured"
  [ -z "$(find "$dir/build" -name vantaris -type f)" ] || fail "parent $how" "the program was built"
  local commands=$dir/build/compile_commands.json
  ! grep -q -- '-Werror' "$commands" || fail "parent $how" "-Werror in its compile commands"
  if grep '"command"' "$commands" | grep 'examples/eclipses.cpp' |
    grep -Eq -- ' -W[a-z]| -ffp-contract| -fsanitize| -fPIE| -fstack-protector'; then
    fail "parent $how" "the parent's target is compiled with vantaris's flags"
  fi
  quiet "$dir.log" cmake --install "$dir/build" --prefix "$dir/installed"
  [ -z "$(find "$dir/installed" -type f 2>/dev/null)" ] ||
    fail "parent $how" "installed: $(cd "$dir/installed" && find . -type f | tr '\n' ' ')"
  quiet "$dir.log" cmake -S "$dir/source" -B "$dir/build" -DVANTARIS_INSTALL=ON
  quiet "$dir.log" cmake --install "$dir/build" --prefix "$dir/installed"
  local installed
  installed=$(cd "$dir/installed" && find . -type f | sed 's|^\./||' | grep -Ev '^(include/vantaris/canon\.hpp|lib/(.*/)?(libvantaris\.a|cmake/vantaris/vantaris[A-Za-z-]*\.cmake|pkgconfig/vantaris\.pc))$' || true)
  [ -z "$installed" ] || fail "parent $how" "VANTARIS_INSTALL=ON installed more: $(echo $installed)"
  [ $status -ne $before ] ||
    echo "parent $how: the example built and run, only the parent's test, no CPack, no program, no flags of ours, nothing installed unless VANTARIS_INSTALL"
}
parent subdirectory
parent fetchcontent

[ $status -ne 0 ] || rm -rf "$root"
exit $status
