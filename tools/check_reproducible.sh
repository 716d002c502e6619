#!/usr/bin/env bash
# Builds the packages of the last commit again, in a clone at another path,
# with another umask (002 against 022) and another time zone, and checks that
# the .deb, the .tar.gz and the .zip (skipped, with a message, without
# MinGW-w64) come out byte for byte as those of tools/build_packages.sh (built
# once for the checks; where this tree has changes, a first clone is packed
# instead). SOURCE_DATE_EPOCH is left to the build, which takes the time of the
# last commit. Prints the SHA-256 of each package; exit status 1 and the
# listings that differ when a package does.
#
#   tools/check_reproducible.sh
#
# Uncommitted changes are not in the clones. The .deb's maintainer comes from
# DEBFULLNAME and DEBEMAIL, or is "vantaris package check
# <package-check@vantaris.invalid>" (as in tools/build_packages.sh); the
# clones are removed when the packages agree.
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"

root=$PWD/build/reproducible
rm -rf "$root"
mkdir -p "$root"
commit=$(git rev-parse --short HEAD)
default_check_maintainer
unset SOURCE_DATE_EPOCH

windows=yes
command -v x86_64-w64-mingw32-g++-posix >/dev/null || windows=

# build DIR UMASK TZ: clones the repository into DIR and makes its packages there.
build() {
  local dir=$1
  git clone --quiet "$PWD" "$dir"
  (
    cd "$dir"
    umask "$2"
    export TZ=$3
    cmake --workflow --preset package >../package.log 2>&1 || { cat ../package.log; exit 1; }
    if [ -n "$windows" ]; then
      cmake --workflow --preset windows-package >../windows-package.log 2>&1 ||
        { cat ../windows-package.log; exit 1; }
    fi
  )
  echo "$dir: packed at $(date -u '+%H:%M:%S') UTC (umask $2, TZ=$3)"
}
# The second build's umask and time zone are other than the first's.
if [ -z "$(git status --porcelain)" ]; then
  first_packages=$(tools/build_packages.sh)
  first_umask=$(umask) first_tz=${TZ:-}
  echo "$first_packages: the packages built for the checks (umask $first_umask, TZ=$first_tz)"
else
  build "$root/first/vantaris" 022 UTC0
  first_packages=$root/first/vantaris/build/packages
  first_umask=0022 first_tz=UTC0
fi
second=$root/second-clone/at/another/path
other_umask=002 other_tz=JST-9
[ "$first_umask" != 0002 ] || other_umask=022
[ "$first_tz" != JST-9 ] || other_tz=UTC0
sleep 1
build "$second" "$other_umask" "$other_tz"

# listing PACKAGE: its members with owner, mode, size and time.
listing() {
  case $1 in
    *.deb) dpkg-deb -c "$1" && dpkg-deb -I "$1" ;;
    *.tar.gz) tar -tvzf "$1" --numeric-owner ;;
    *.zip) zipinfo -l "$1" ;;
  esac
}

status=0
packages=(vantaris_*.deb vantaris-*-Linux.tar.gz)
[ -n "$windows" ] && packages+=(vantaris-*-win64.zip)
for pattern in "${packages[@]}"; do
  one=$(compgen -G "$first_packages/$pattern")
  other=$(compgen -G "$second/build/packages/$pattern")
  sum_one=$(sha256sum "$one" | cut -d' ' -f1)
  sum_other=$(sha256sum "$other" | cut -d' ' -f1)
  if [ "$sum_one" = "$sum_other" ]; then
    echo "$(basename "$one"): the same in both builds, SHA-256 $sum_one"
  else
    echo "$(basename "$one"): DIFFERS: SHA-256 $sum_one and $sum_other"
    diff <(listing "$one") <(listing "$other") || true
    status=1
  fi
done
[ -n "$windows" ] ||
  echo "the Windows .zip: skipped, not found: x86_64-w64-mingw32-g++-posix (Debian: g++-mingw-w64-x86-64-posix)"
if [ $status -eq 0 ]; then
  rm -rf "$root"
  echo "reproducible: the packages of commit $commit are the same built at two paths, with two umasks, in two time zones"
fi
exit $status
