#!/usr/bin/env bash
# Builds the Debian source package and its binary packages with
# tools/build_debian_source.sh, in a clone of the last commit made in a
# directory of its own under /tmp (so that it does not matter where this
# clone lies, or who may enter it), as a normal user and without network
# (run as root: as user nobody, 65534, in a network namespace of its own;
# else as the user itself, in one where unshare allows), with another
# python3 first on PATH (a virtual environment without pytest, NumPy or
# setuptools, as a pyenv one would come first), and checks what it made:
#
#   the build      the suite ran at build time and passed (the tests that need
#                  root skipped, with their reasons), and the module's
#                  tests/python for each python3 pybuild built it for
#   the packages   what each .deb holds; the maintainer that of
#                  packaging/debian/control; the module's metadata requires
#                  NumPy; lintian --pedantic on the .changes reports no error
#                  and no warning (its other tags are printed)
#   the program    hardened by dpkg-buildflags alone (tools/check_hardening.sh)
#   installed      the vantaris and python3-vantaris .debs unpacked into a
#                  scratch root (libvantaris-dev too), and the autopkgtests run from the unpacked
#                  source as autopkgtest runs them, with the root's program
#                  first on PATH and its dist-packages first on PYTHONPATH:
#                  debian/tests/canon, and debian/tests/module (the module's
#                  suite, the full span's frozen SHA-256 among it, for each
#                  supported python3); the documents' links resolve in that
#                  root, the library's and the module's pages in their own
#                  packages (tools/check_documents.sh)
#   beside CPack's  in a scratch dpkg database: Debian's vantaris and
#                  libvantaris-dev installed, then the CPack .deb
#                  (tools/build_packages.sh) in their place, Debian's
#                  libvantaris-dev refused beside it, and Debian's two again
#                  in its place; each time the files of what is installed
#
# The packages stay in build/debian/.
#
#   tools/check_debian_source.sh
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"
source=$PWD
out=$source/build/debian

system_path=/usr/sbin:/usr/bin:/sbin:/bin
work=$(mktemp -d /tmp/vantaris-debian.XXXXXX)
root=$work/root
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
rm -rf "$out"
git clone --quiet "$source" "$work/vantaris"
# Another python3 first on PATH, with nothing installed for it.
/usr/bin/python3 -m venv --without-pip "$work/other-python"
build_path=$work/other-python/bin:$system_path
export DEB_BUILD_OPTIONS="parallel=$(cores) ${DEB_BUILD_OPTIONS:-}"
build=("$work/vantaris/tools/build_debian_source.sh" "$work/home/out")
mkdir "$work/home"
# failed_build: the build's log kept where this check leaves its output (the
# scratch directory goes), then the check fails.
failed_build() {
  mkdir -p "$out"
  cp "$work/home/out/build.log" "$out/build.log" 2>/dev/null && echo "the build log is kept as $out/build.log" >&2
  exit 1
}
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$work/vantaris" "$work/home"
  who="user nobody (65534) without network"
  unshare --net setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$work/home" PATH="$build_path" "${build[@]}" || failed_build
elif unshare --user --map-current-user --net true 2>/dev/null; then
  who="user $(id -un) without network"
  unshare --user --map-current-user --net env PATH="$build_path" "${build[@]}" || failed_build
else
  who="user $(id -un) (unshare refused: with the network)"
  PATH=$build_path "${build[@]}" || failed_build
fi
who+=", from $work (mode 755) with $("$work/other-python/bin/python3" -c 'import sys; print(sys.prefix)')/bin/python3 first on PATH"
mkdir -p "$(dirname "$out")"
mv "$work/home/out" "$out"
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

# The maintainer of packaging/debian/control, in every package.
maintainer=$(sed -n 's/^Maintainer: //p' packaging/debian/control)
for deb in "$out"/*.deb; do
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
    fail "$(basename "$deb"): maintainer \"$(dpkg-deb -f "$deb" Maintainer)\", not \"$maintainer\""
done
echo "maintainer of every package: $maintainer"

# The module's metadata requires NumPy, as the wheel's does; Depends names it.
requires=$(dpkg-deb --fsys-tarfile "$out"/python3-vantaris_*.deb | tar -xO --wildcards '*.egg-info/requires.txt')
if grep -qx 'numpy>=1.20' <<<"$requires" && dpkg-deb -f "$out"/python3-vantaris_*.deb Depends | grep -q 'python3-numpy'; then
  echo "python3-vantaris: requires.txt holds numpy>=1.20; Depends: $(dpkg-deb -f "$out"/python3-vantaris_*.deb Depends)"
else
  fail "python3-vantaris: requires.txt holds \"$requires\", Depends \"$(dpkg-deb -f "$out"/python3-vantaris_*.deb Depends)\""
fi

# The program and the module as installed, and the autopkgtests against them.
mkdir "$root"
for deb in "$out"/vantaris_*.deb "$out"/libvantaris-dev_*.deb "$out"/python3-vantaris_*.deb; do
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
tools/check_documents.sh "the three .debs" "$root/root" usr/share/doc || status=1

# Both kinds in one scratch dpkg database (the libraries they need are not
# in it: --force-depends); each step must succeed, or be refused, and leave
# the packages and the files wanted.
version=$(project_version)
cpack_deb=$(tools/build_packages.sh)/vantaris_${version}_amd64.deb
scratch=$work/scratch
mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates"
touch "$scratch/var/lib/dpkg/status" "$scratch/var/lib/dpkg/available"
scratch_dpkg() {
  dpkg --instdir="$scratch" --admindir="$scratch/var/lib/dpkg" --force-depends --force-not-root \
    --log=/dev/null "$@"
}
# installed: the packages of the scratch database with their versions.
installed() {
  scratch_query -W -f '${db:Status-Abbrev}${Package} ${Version}\n' 2>/dev/null | sed -n 's/^ii *//p' | sort | tr '\n' ' '
}
scratch_query() {
  dpkg-query --admindir="$scratch/var/lib/dpkg" "$@"
}
debian_pair=("$out/vantaris_$version-"*.deb "$out/libvantaris-dev_$version-"*.deb)
# expect_installed STEP INSTALLED: after STEP, the packages INSTALLED, and the
# header and the program in place.
expect_installed() {
  if [ "$(installed)" != "$2" ]; then
    fail "beside CPack's: $1: installed \"$(installed)\", not \"$2\""
  elif [ ! -f "$scratch/usr/include/vantaris/canon.hpp" ] || [ ! -x "$scratch/usr/bin/vantaris" ]; then
    fail "beside CPack's: $1: the header or the program is missing"
  else
    echo "beside CPack's: $1: $2"
  fi
}
# install_step STEP WANTED DEB...: DEB... installed in the scratch database;
# WANTED is what is installed then, or "refused" where dpkg must refuse them
# for the conflict.
install_step() {
  local step=$1 wanted=$2
  shift 2
  if scratch_dpkg --install "$@" >"$work/scratch.log" 2>&1; then
    if [ "$wanted" = refused ]; then
      fail "beside CPack's: $step: installed, not refused"
    else
      expect_installed "$step" "$wanted"
    fi
  elif [ "$wanted" = refused ] && grep -q 'conflict' "$work/scratch.log"; then
    echo "beside CPack's: $step: refused:$(grep -m 1 'conflict' "$work/scratch.log")"
  else
    fail "beside CPack's: $step: $(grep -m 3 'error\|overwrite\|conflict' "$work/scratch.log" | tr '\n' ' ')"
  fi
}
install_step "Debian's vantaris and libvantaris-dev" "libvantaris-dev $version-1 vantaris $version-1 " "${debian_pair[@]}"
install_step "the CPack .deb in their place" "vantaris $version " "$cpack_deb"
install_step "Debian's libvantaris-dev beside it" refused "$out/libvantaris-dev_$version-"*.deb
install_step "Debian's two in the CPack .deb's place" "libvantaris-dev $version-1 vantaris $version-1 " "${debian_pair[@]}"
audit=$(scratch_dpkg --audit 2>&1)
[ -z "$audit" ] || fail "beside CPack's: dpkg --audit: $audit"
exit $status
