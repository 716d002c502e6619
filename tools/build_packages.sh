#!/usr/bin/env bash
# Builds the packages that the checks read, once: the .deb and the .tar.gz of
# the release build (cmake --workflow --preset release, then its cpack) and
# the .zip of the Windows build (--preset windows; skipped, with a message,
# without MinGW-w64), in build/checked-packages/ rather than build/packages/,
# so that a package with the check's maintainer is never taken for a release.
# tools/check_packages.sh, tools/check_reproducible.sh and
# tools/check_debian_source.sh call it first; it leaves the packages as they
# are when they were made from the last commit and the tree has no changes
# (build/checked-packages/commit), as in CI.
#
#   tools/build_packages.sh     prints the directory
#
# The .deb's maintainer comes from DEBFULLNAME and DEBEMAIL, else "vantaris
# package check <package-check@vantaris.invalid>".
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"

dir=$vantaris_source/build/checked-packages
commit=$(git rev-parse HEAD)
if [ -z "$(git status --porcelain)" ] && [ "$(cat "$dir/commit" 2>/dev/null)" = "$commit" ]; then
  echo "$dir"
  exit 0
fi
default_check_maintainer
rm -rf "$dir"
mkdir -p "$dir"
# A maintainer given at configure time is taken back: the builder's is read.
quiet build/release-package.log cmake --preset release -DVANTARIS_DEB_MAINTAINER=
quiet build/release-package.log cmake --build --preset release -j "$(cores)"
quiet build/release-package.log cpack --config build/release/CPackConfig.cmake -B "$dir"
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  quiet build/windows-package.log cmake --preset windows
  quiet build/windows-package.log cmake --build --preset windows -j "$(cores)"
  quiet build/windows-package.log cpack --config build/windows/CPackConfig.cmake -B "$dir"
else
  echo "the Windows .zip: skipped, not found: x86_64-w64-mingw32-g++-posix (Debian: g++-mingw-w64-x86-64-posix)" >&2
fi
rm -rf "$dir/_CPack_Packages"
[ -n "$(git status --porcelain)" ] || echo "$commit" >"$dir/commit"
echo "$dir"
