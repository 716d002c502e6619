#!/usr/bin/env bash
# Builds the Debian source package and its binary packages with
# tools/build_debian_source.sh, in a clone of the last commit, as a normal
# user and without network (run as root: as user nobody, 65534, in a network
# namespace of its own; else as the user itself, in one where unshare
# allows), with the system's PATH alone as in a build chroot (no other
# python3 before Debian's), and checks what it made:
#
#   the build      the suite ran at build time and passed (the tests that need
#                  root skipped, with their reasons), and the module's
#                  tests/python for each python3 pybuild built it for
#   the packages   what each .deb holds; lintian --pedantic on the .changes
#                  reports no error and no warning (its other tags are
#                  printed)
#   the program    hardened by dpkg-buildflags alone (tools/check_hardening.sh)
#   installed      the vantaris and python3-vantaris .debs unpacked into a
#                  scratch root, and the autopkgtests run from the unpacked
#                  source as autopkgtest runs them, with the root's program
#                  first on PATH and its dist-packages first on PYTHONPATH:
#                  debian/tests/canon, and debian/tests/module (the module's
#                  suite, the full span's frozen SHA-256 among it, for each
#                  supported python3); the documents' links resolve in that
#                  root (tools/check_documents.sh)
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

system_path=/usr/sbin:/usr/bin:/sbin:/bin
work=$source/build/debian-work
rm -rf "$work" "$out"
mkdir -p "$work"
git clone --quiet "$source" "$work/vantaris"
export DEB_BUILD_OPTIONS="parallel=4 ${DEB_BUILD_OPTIONS:-}"
build=("$work/vantaris/tools/build_debian_source.sh" "$work/out")
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$work"
  who="user nobody (65534) without network"
  unshare --net setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$work" PATH="$system_path" "${build[@]}" || exit 1
elif unshare --user --map-current-user --net true 2>/dev/null; then
  who="user $(id -un) without network"
  unshare --user --map-current-user --net env PATH="$system_path" "${build[@]}" || exit 1
else
  who="user $(id -un) (unshare refused: with the network)"
  PATH=$system_path "${build[@]}" || exit 1
fi
mv "$work/out" "$out"
rm -rf "$work"
log=$out/build.log

# The suite at build time.
summary=$(grep -E '^[0-9]+% tests passed' "$log" || true)
[ -n "$summary" ] || fail "the build log has no test summary (did the suite run?)"
echo "built as $who: $summary"
grep -E '^\s+[0-9]+ - .*\(Skipped\)' "$log" | sed 's/^\s*[0-9]* - /  skipped: /' || true
# The module's suite, once for each python3 (pybuild's line names it).
python_runs=$(grep -E '^I: pybuild .* (python3\.[0-9]+) -m pytest |^=+ .*(passed|failed|error).* in [0-9.]+s =+$' "$log" |
  sed -E 's/.* (python3\.[0-9]+) -m pytest .*/\1:/; s/^=+ (.*) =+$/\1/' | paste -d ' ' - - || true)
grep -Eq '^python3\.[0-9]+: [0-9]+ passed in' <<<"$python_runs" || fail "the build log has no passing run of tests/python"
sed 's/^/  tests\/python at build time, /' <<<"$python_runs"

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

# The program and the module as installed, and the autopkgtests against them.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in "$out"/vantaris_*.deb "$out"/python3-vantaris_*.deb; do
  dpkg-deb -x "$deb" "$root/root"
done
tools/check_hardening.sh "$root/root/usr/bin/vantaris" | sed "s|$root/root|the packed program |" ||
  fail "the packed program is not hardened"
# run_autopkgtest TEST SHOWN: runs debian/tests/TEST against the scratch root and
# prints the lines of its log that match SHOWN (an extended regular expression).
run_autopkgtest() {
  mkdir "$root/tmp-$1"
  if (cd "$out"/vantaris-*/ && PATH=$root/root/usr/bin:$system_path \
    PYTHONPATH=$root/root/usr/lib/python3/dist-packages AUTOPKGTEST_TMP=$root/tmp-$1 "debian/tests/$1") \
    >"$root/$1.log" 2>&1; then
    echo "debian/tests/$1 against the unpacked .debs: passed"
    grep -E "$2" "$root/$1.log" | sed "s|$root/root|(scratch root)|; s|^[^ ]*/tests/python/|tests/python/|; s/^/  /"
  else
    cat "$root/$1.log"
    fail "debian/tests/$1 failed against the unpacked .debs"
  fi
}
run_autopkgtest canon .
run_autopkgtest module '^python3|test_canon\.py|^=+ .* in [0-9.]+s =+$'
tools/check_documents.sh "vantaris .deb" "$root/root" usr/share/doc/vantaris || status=1
exit $status
