#!/usr/bin/env bash
# Builds the Debian source package and its binary packages with
# tools/build_debian_source.sh, in a clone of the last commit, as a normal
# user and without network (run as root: as user nobody, 65534, in a network
# namespace of its own; else as the user itself, in one where unshare
# allows), and checks what it made:
#
#   the build      the suite ran at build time and passed (the tests that need
#                  root skipped, with their reasons)
#   the packages   what each .deb holds; lintian --pedantic on the .changes
#                  reports no error and no warning (its other tags are
#                  printed)
#   the program    hardened by dpkg-buildflags alone (tools/check_hardening.sh)
#   installed      the vantaris .deb unpacked into a scratch root: the
#                  autopkgtest debian/tests/canon passes with its program
#                  first on PATH, run from the unpacked source as autopkgtest
#                  runs it, and the documents' links resolve in that root
#                  (tools/check_documents.sh)
#
# The packages stay in build/debian/. The maintainer is as in
# tools/check_packages.sh: DEBFULLNAME and DEBEMAIL, else "vantaris package
# check <package-check@vantaris.invalid>".
#
#   tools/check_debian_source.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
out=$source/build/debian
if [ -z "${DEBEMAIL:-}" ] || { [ -z "${DEBFULLNAME:-}" ] && [[ $DEBEMAIL != *'<'*'>' ]]; }; then
  export DEBFULLNAME="vantaris package check" DEBEMAIL="package-check@vantaris.invalid"
fi
status=0
fail() {
  echo "$1"
  status=1
}

work=$source/build/debian-work
rm -rf "$work" "$out"
mkdir -p "$work"
git clone --quiet "$source" "$work/vantaris"
export DEB_BUILD_OPTIONS="parallel=4 ${DEB_BUILD_OPTIONS:-}"
build=("$work/vantaris/tools/build_debian_source.sh" "$work/out")
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$work"
  who="user nobody (65534) without network"
  unshare --net setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work" "${build[@]}" ||
    exit 1
elif unshare --user --map-current-user --net true 2>/dev/null; then
  who="user $(id -un) without network"
  unshare --user --map-current-user --net "${build[@]}" || exit 1
else
  who="user $(id -un) (unshare refused: with the network)"
  "${build[@]}" || exit 1
fi
mv "$work/out" "$out"
rm -rf "$work"
log=$out/build.log

# The suite at build time.
summary=$(grep -E '^[0-9]+% tests passed' "$log" || true)
[ -n "$summary" ] || fail "the build log has no test summary (did the suite run?)"
echo "built as $who: $summary"
grep -E '^\s+[0-9]+ - .*\(Skipped\)' "$log" | sed 's/^\s*[0-9]* - /  skipped: /' || true

# What each package holds.
for deb in "$out"/*.deb; do
  echo "$(basename "$deb"), $(du -b "$deb" | cut -f1) bytes:"
  dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|  /|'
done

# lintian on the .changes: the source and every binary package.
changes=$(echo "$out"/*.changes)
if command -v lintian >/dev/null; then
  tags=$(lintian --pedantic -I --show-overrides "$changes" 2>&1 | grep -v '^running with root privileges' || true)
  if grep -q '^[EW]: ' <<<"$tags"; then
    fail "lintian --pedantic: errors or warnings:"
    echo "$tags"
  else
    echo "lintian --pedantic $(basename "$changes"): no error, no warning${tags:+; the other tags:}"
    [ -z "$tags" ] || echo "  ${tags//$'\n'/$'\n'  }"
  fi
else
  echo "lintian skipped, not found (Debian: lintian)"
fi

# The program as installed, and the autopkgtest against it.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$(echo "$out"/vantaris_*.deb)" "$root/root"
tools/check_hardening.sh "$root/root/usr/bin/vantaris" | sed "s|$root/root|the packed program |" ||
  fail "the packed program is not hardened"
mkdir "$root/tmp"
if (cd "$out"/vantaris-*/ && PATH=$root/root/usr/bin:$PATH AUTOPKGTEST_TMP=$root/tmp debian/tests/canon) \
  >"$root/canon.log" 2>&1; then
  echo "debian/tests/canon against the unpacked .deb: passed"
  sed "s|$root/root|(scratch root)|; s/^/  /" "$root/canon.log"
else
  cat "$root/canon.log"
  fail "debian/tests/canon failed against the unpacked .deb"
fi
tools/check_documents.sh "vantaris .deb" "$root/root" usr/share/doc/vantaris || status=1
exit $status
