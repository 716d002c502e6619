#!/usr/bin/env bash
# Builds the Debian source package of the last commit and its binary
# packages: the upstream tarball is `git archive` of HEAD
# (vantaris_VERSION.orig.tar.gz), the debian/ directory is packaging/debian
# with the maintainer filled in, and dpkg-buildpackage -us -uc makes the
# .dsc, the .debian.tar.xz, the .deb files, the .buildinfo and the .changes
# in build/debian/. The tests run at build time (dh_auto_test), as whoever
# runs this script; DEB_BUILD_OPTIONS=nocheck leaves them out.
#
#   tools/build_debian_source.sh [OUT]
#
# OUT (default build/debian) is emptied first. The maintainer is read as
# Debian's own tools read it: the name from DEBFULLNAME, the address from
# DEBEMAIL (which may also be "Name <address>"); without them the script
# stops. The changelog entry is dated at the time of the last commit, which is
# also SOURCE_DATE_EPOCH. Uncommitted changes are not in the package.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/debian}")

name=${DEBFULLNAME:-}
address=${DEBEMAIL:-}
if [[ $address =~ ^(.*[^ ])\ *\<(.*)\>$ ]]; then
  [ -n "$name" ] || name=${BASH_REMATCH[1]}
  address=${BASH_REMATCH[2]}
fi
if [ -z "$name" ] || [ -z "$address" ] || [[ "$name$address" =~ [][\<\>,[:cntrl:]] ]]; then
  echo "vantaris: the Debian package needs a maintainer: set DEBFULLNAME and DEBEMAIL" >&2
  exit 1
fi

version=$(sed -n 's/^project(vantaris VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
upstream=$(sed -n '1s/^vantaris (\([^-)]*\)-[^)]*).*/\1/p' packaging/debian/changelog)
if [ "$upstream" != "$version" ]; then
  echo "vantaris: packaging/debian/changelog is for $upstream, CMakeLists.txt for $version" >&2
  exit 1
fi
epoch=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH=$epoch

rm -rf "$out"
mkdir -p "$out"
git archive --format=tar --prefix="vantaris-$version/" HEAD | gzip -n -9 >"$out/vantaris_$version.orig.tar.gz"
tar -xzf "$out/vantaris_$version.orig.tar.gz" -C "$out"
tree=$out/vantaris-$version
cp -RL "$tree/packaging/debian" "$tree/debian"
sed -i "s/@MAINTAINER@/$name <$address>/; s/@DATE@/$(LC_ALL=C date -u -R -d "@$epoch")/" \
  "$tree/debian/control" "$tree/debian/changelog"

(cd "$tree" && dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log"
  echo "vantaris: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}
echo "built in $out (log: build.log):"
(cd "$out" && ls -1 ./*.dsc ./*.tar.* ./*.deb ./*.buildinfo ./*.changes | sed 's|^\./|  |')
