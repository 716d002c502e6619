#!/usr/bin/env bash
# Builds the Debian source package of the last commit and its binary
# packages as a packager would: the upstream tarball is `git archive` of HEAD
# (vantaris_VERSION.orig.tar.gz), packaging/debian is copied in as it stands
# (cp -r) as debian/, and dpkg-buildpackage -us -uc makes the .dsc, the
# .debian.tar.xz, the .deb files, the .buildinfo and the .changes in
# build/debian/. The tests run at build time (dh_auto_test), as whoever runs
# this script; DEB_BUILD_OPTIONS=nocheck leaves them out.
#
#   tools/build_debian_source.sh [OUT]
#
# OUT (default build/debian) is emptied first. The maintainer and the date
# are those of packaging/debian's control and changelog. Uncommitted changes
# are not in the package.
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"
out=$(realpath -m "${1:-build/debian}")

version=$(project_version)
upstream=$(sed -n '1s/^vantaris (\([^-)]*\)-[^)]*).*/\1/p' packaging/debian/changelog)
if [ "$upstream" != "$version" ]; then
  echo "vantaris: packaging/debian/changelog is for $upstream, CMakeLists.txt for $version" >&2
  exit 1
fi

rm -rf "$out"
mkdir -p "$out"
git archive --format=tar --prefix="vantaris-$version/" HEAD |
  gzip -n -9 >"$out/vantaris_$version.orig.tar.gz"
tar -xzf "$out/vantaris_$version.orig.tar.gz" -C "$out"
tree=$out/vantaris-$version
cp -r "$tree/packaging/debian" "$tree/debian"

(cd "$tree" && dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log"
  echo "vantaris: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}
echo "built in $out (log: build.log):"
(cd "$out" && ls -1 ./*.dsc ./*.tar.* ./*.deb ./*.buildinfo ./*.changes | sed 's|^\./|  |')
