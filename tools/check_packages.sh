#!/usr/bin/env bash
# Checks the packages of the release build and of the Windows build, as
# tools/build_packages.sh made them in build/checked-packages/ (it builds them
# unless they are of the last commit; the .zip is skipped, with a message,
# without MinGW-w64), and what each holds:
#
#   contents     the program, its man page gzipped (on Windows the manual as
#                text, docs/vantaris.txt), README.md with every file it links
#                to, and the licence: in the .tar.gz and the .zip as LICENSE,
#                in the .deb as the copyright file (LICENSE a link to it)
#                beside changelog.gz; nothing else, and none of the
#                developers' documents; every member owned by 0:0 with mode
#                755 or 644
#   documents    every relative link of every installed .md file leads to a
#                file inside the package, the manual included; every document
#                but the README is linked to
#   library      the development files (docs/library.md): the header, the
#                static library without the compilers' .comment, the CMake
#                package and vantaris.pc; the example of examples/ built
#                against the unpacked .deb and .tar.gz with find_package and
#                with pkg-config, and run (tools/check_library.sh --tree)
#   program      stripped, without the compilers' .comment, hardened
#                (tools/check_hardening.sh); run from the .deb and the
#                .tar.gz, it writes the frozen full span and the canon of
#                tests/data/span_1999_2001
#   the .deb     its control fields and maintainer, and that it conflicts
#                with, replaces and provides libvantaris-dev, whose files it
#                holds; the copyright file's licence is LICENSE's; the
#                changelog names this version; lintian -I --pedantic reports
#                nothing (skipped, with a message, without lintian)
#   maintainer   without DEBFULLNAME and DEBEMAIL the .deb stops with its
#                message, and the .tar.gz is made all the same; a table of
#                cases: the name in DEBEMAIL, the override, and names that
#                would change the control file, refused
#
# The .deb's maintainer comes from DEBFULLNAME and DEBEMAIL, else "vantaris
# package check <package-check@vantaris.invalid>" (tools/build_packages.sh).
# Exit status 1 and what differed when a package is wrong.
#
#   tools/check_packages.sh
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"
source=$PWD

dir=$(realpath --relative-to=. "$(tools/build_packages.sh)")
version=$(project_version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The .deb without a maintainer: it stops, the .tar.gz is made.
if env -u DEBFULLNAME -u DEBEMAIL cpack --config build/release/CPackConfig.cmake -B "$work/unsigned" \
  >"$work/unsigned.log" 2>&1; then
  fail "without DEBFULLNAME and DEBEMAIL cpack succeeded"
elif ! tr -s ' \n' '  ' <"$work/unsigned.log" | grep -q 'vantaris: the .deb needs a maintainer: set DEBFULLNAME and DEBEMAIL'; then
  cat "$work/unsigned.log"
  fail "without DEBFULLNAME and DEBEMAIL the .deb did not stop with its message"
elif ! compgen -G "$work/unsigned/vantaris-*-Linux.tar.gz" >/dev/null || compgen -G "$work/unsigned/*.deb" >/dev/null; then
  fail "without DEBFULLNAME and DEBEMAIL: $(ls "$work/unsigned" | tr '\n' ' '), not the .tar.gz alone"
else
  echo "without a maintainer: the .deb stops (\"the .deb needs a maintainer: set DEBFULLNAME and DEBEMAIL ...\"), the .tar.gz is made"
fi

# The maintainer as packaging/cpack_config.cmake reads it.
name=${DEBFULLNAME:-}
address=${DEBEMAIL:-}
if [[ $address =~ ^(.*[^ ])\ *\<(.*)\>$ ]]; then
  [ -n "$name" ] || name=${BASH_REMATCH[1]}
  address=${BASH_REMATCH[2]}
fi
if [ -z "$name" ] || [ -z "$address" ]; then
  name="vantaris package check" address="package-check@vantaris.invalid"
  echo "DEBFULLNAME or DEBEMAIL not set: the .deb of this check names \"$name <$address>\""
fi
maintainer="$name <$address>"
deb=$dir/vantaris_${version}_amd64.deb
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' build/release/CMakeCache.txt)
tgz=$dir/vantaris-$version-Linux.tar.gz

# expect NAME WANTED ACTUAL: the sorted lists must agree.
expect() {
  if [ "$2" = "$3" ]; then
    echo "$1: $(echo "$3" | wc -l) files as expected"
  else
    fail "$1: unexpected contents:"
    diff <(echo "$2") <(echo "$3") || true
  fi
}

# members LISTING: from tar -tv --numeric-owner, the members that are no
# directory, and every member that is not owned by 0:0 or has another mode.
members() {
  awk '$1 !~ /^d/ { name = $6; sub(/^\.\//, "", name); print name }
       $2 != "0/0" || ($1 !~ /^(drwxr-xr-x|-rwxr-xr-x|-rw-r--r--|lrwxrwxrwx)$/) { print "OWNER OR MODE: " $0 }' <<<"$1" | sort
}

# check_documents NAME ROOT DOC: the documents of ROOT/DOC (tools/check_documents.sh).
check_documents() {
  tools/check_documents.sh "$@" || status=1
}

# The documents besides the licence: README.md and whatever the installed
# pages link to, as the package holds them (check_documents proves them).
documents_of() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' |
    grep -vxE 'LICENSE|copyright|changelog\.gz|vantaris\.exe|bin/.*|share/man/.*|include/.*|lib/.*' | sort)
}

# The library's development files under a prefix, its library directory LIBDIR.
library_files() {
  printf '%s\n' include/vantaris/canon.hpp "$1/libvantaris.a" "$1/pkgconfig/vantaris.pc" \
    "$1"/cmake/vantaris/vantaris{Config,ConfigVersion,Targets,Targets-release}.cmake
}

# check_library NAME ROOT LIBDIR: the development files under ROOT work.
check_library() {
  local report
  if readelf -SW "$2/$3/libvantaris.a" | grep -q ' \.comment '; then
    fail "$1: libvantaris.a has the compilers' .comment"
  elif ! report=$(tools/check_library.sh --tree "$2"); then
    fail "$1: the library: $report"
  else
    echo "$1: libvantaris.a without .comment; the example built against it with find_package and pkg-config, run"
  fi
}

# check_program NAME PROGRAM: stripped, without .comment, hardened.
check_program() {
  local sections
  sections=$(readelf -SW "$2")
  if grep -Eq ' \.(symtab|comment|debug_[a-z]+) ' <<<"$sections"; then
    fail "$1: not stripped: $(grep -Eo ' \.(symtab|comment|debug_[a-z]+) ' <<<"$sections" | tr -d ' ' | tr '\n' ' ')"
  else
    echo "$1: stripped, no .comment"
  fi
  local hardening
  hardening=$(tools/check_hardening.sh "$2") || status=1
  echo "${hardening//"$2"/$1: the program}"
}

# check_runs NAME PROGRAM: the full span as frozen, 1999..2001 as tests/data.
check_runs() {
  local run=$work/run-$1 file
  mkdir -p "$run/full" "$run/short"
  (cd "$run/full" && printf '%s\n' -2000 4000 y | "$2" >/dev/null)
  (cd "$run/full" && sha256sum --check --quiet --strict "$source/tests/data/frozen_canon.sha256") ||
    fail "$1: the full span differs from tests/data/frozen_canon.sha256"
  (cd "$run/short" && printf '%s\n' 1999 2001 y | "$2" >/dev/null)
  for file in eclsolar.txt ecllunar.txt; do
    cmp -s "$run/short/$file" "tests/data/span_1999_2001/$file" ||
      fail "$1: $file of 1999..2001 differs from tests/data/span_1999_2001"
  done
  echo "$1: the packed program writes the frozen full span and tests/data/span_1999_2001"
}

# The maintainer as read, a case a line: DEBFULLNAME, DEBEMAIL (printf %b),
# VANTARIS_DEB_MAINTAINER (given to cpack as the variable it sets) and the
# Maintainer field wanted, or "refused" when the .deb must stop.
cases='|Ada Lovelace <ada@example.org>||Ada Lovelace <ada@example.org>
Ada|ada@example.org||Ada <ada@example.org>
Ada|ada@example.org|Charles Babbage <cb@example.org>|Charles Babbage <cb@example.org>
Ada, Charles|ada@example.org||refused
Ada\nDepends: evil|ada@example.org||refused
Ada|ada at example.org||refused
Ada|||refused'
count=0
while IFS='|' read -r full email override wanted; do
  count=$((count + 1))
  out=$work/maintainer-$count
  options=()
  [ -z "$override" ] || options=(-D "CPACK_DEBIAN_PACKAGE_MAINTAINER=$override")
  got=refused
  if DEBFULLNAME=$(printf %b "$full") DEBEMAIL=$(printf %b "$email") \
    cpack --config build/release/CPackConfig.cmake -G DEB -B "$out" "${options[@]}" >"$out.log" 2>&1; then
    got=$(dpkg-deb -f "$out"/*.deb Maintainer)
  elif ! grep -q 'vantaris: the .deb' "$out.log"; then
    got="failed: $(tail -n 3 "$out.log" | tr '\n' ' ')"
  fi
  [ "$got" = "$wanted" ] ||
    fail "maintainer from DEBFULLNAME \"$full\", DEBEMAIL \"$email\", override \"$override\": \"$got\", not \"$wanted\""
done <<<"$cases"
echo "the maintainer: $count cases of DEBFULLNAME, DEBEMAIL and VANTARIS_DEB_MAINTAINER read as wanted"

# The .deb.
listing=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --numeric-owner)
mkdir "$work/deb" && dpkg-deb -x "$deb" "$work/deb"
doc=usr/share/doc/vantaris
expect "$deb" "$( (printf '%s\n' usr/bin/vantaris usr/share/man/man1/vantaris.1.gz \
  $doc/LICENSE $doc/copyright $doc/changelog.gz
  library_files "$libdir" | sed 's|^|usr/|'
  documents_of "$work/deb/$doc" | sed "s|^|$doc/|") | sort)" "$(members "$listing")"
[ "$(readlink "$work/deb/$doc/LICENSE")" = copyright ] || fail "$deb: $doc/LICENSE is no link to copyright"
check_documents "$deb" "$work/deb" $doc
check_program "$deb" "$work/deb/usr/bin/vantaris"
check_library "$deb" "$work/deb/usr" "$libdir"
grep -qx 'prefix=/usr' "$work/deb/usr/$libdir/pkgconfig/vantaris.pc" ||
  fail "$deb: vantaris.pc does not name /usr: $(grep '^prefix=' "$work/deb/usr/$libdir/pkgconfig/vantaris.pc")"
check_runs "$deb" "$work/deb/usr/bin/vantaris"
zcat "$work/deb/usr/share/man/man1/vantaris.1.gz" | cmp -s - docs/vantaris.1 ||
  fail "$deb: the man page is not docs/vantaris.1"

control=$(dpkg-deb -f "$deb")
for field in "Package: vantaris" "Version: $version" "Section: science" "Maintainer: $maintainer" \
  "Conflicts: libvantaris-dev" "Replaces: libvantaris-dev" "Provides: libvantaris-dev (= $version)"; do
  grep -qxF "$field" <<<"$control" || fail "$deb: no control field \"$field\""
done
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
  *libc6*) echo "$deb: Depends: $depends" ;;
  *) fail "$deb: no libc6 among the dependencies: \"$depends\"" ;;
esac
# The copyright file's licence paragraph (after the last "License: Expat"),
# unfolded, is LICENSE from "Permission" on.
awk '/^License: Expat$/ { start = NR } { line[NR] = $0 } END { for (i = start + 1; i <= NR; i++) print line[i] }' \
  "$work/deb/$doc/copyright" | sed 's/^ //; s/^\.$//' |
  cmp -s - <(sed -n '/^Permission/,$p' LICENSE) ||
  fail "$deb: the licence in the copyright file is not that of LICENSE"
changelog=$(zcat "$work/deb/$doc/changelog.gz")
head -n 1 <<<"$changelog" | grep -q "^vantaris ($version) " ||
  fail "$deb: the changelog begins \"$(head -n 1 <<<"$changelog")\""
grep -q "^ -- $maintainer  " <<<"$changelog" || fail "$deb: the changelog is not signed by $maintainer"
if command -v lintian >/dev/null; then
  tags=$(lintian -I --pedantic "$deb" 2>/dev/null) || true
  if [ -n "$tags" ]; then
    fail "$deb: lintian -I --pedantic:"
    echo "$tags"
  else
    echo "$deb: lintian -I --pedantic: no tag"
  fi
else
  echo "$deb: lintian skipped, not found (Debian: lintian)"
fi
echo "$deb: version $version, maintainer $maintainer, $(du -b "$deb" | cut -f1) bytes"

# The .tar.gz: one top directory holding the installed tree.
top=$(basename "$tgz" .tar.gz)
listing=$(tar -tvzf "$tgz" --numeric-owner)
mkdir "$work/tgz" && tar -xzf "$tgz" -C "$work/tgz"
doc=share/doc/vantaris
expect "$tgz" "$( (printf '%s\n' bin/vantaris share/man/man1/vantaris.1.gz $doc/LICENSE
  library_files "$libdir"
  documents_of "$work/tgz/$top/$doc" | sed "s|^|$doc/|") | sed "s|^|$top/|" | sort)" "$(members "$listing")"
check_documents "$tgz" "$work/tgz/$top" $doc
check_program "$tgz" "$work/tgz/$top/bin/vantaris"
check_library "$tgz" "$work/tgz/$top" "$libdir"
grep -q '^prefix=${pcfiledir}/' "$work/tgz/$top/$libdir/pkgconfig/vantaris.pc" ||
  fail "$tgz: vantaris.pc is not relocatable: $(grep '^prefix=' "$work/tgz/$top/$libdir/pkgconfig/vantaris.pc")"
check_runs "$tgz" "$work/tgz/$top/bin/vantaris"
echo "$tgz: $(du -b "$tgz" | cut -f1) bytes"

# The Windows .zip: one top directory holding the program, the README, the
# documents it links to and the licence. (tools/check_windows.sh runs the
# program under wine.)
if ! zip=$(compgen -G "$dir/vantaris-*-win64.zip"); then
  echo "the Windows .zip: skipped, not found: x86_64-w64-mingw32-g++-posix (Debian: g++-mingw-w64-x86-64-posix)"
  exit $status
fi
top=$(basename "$zip" .zip)
mkdir "$work/zip" && unzip -q "$zip" -d "$work/zip"
# zipinfo: mode, version, system, size, type, method, date, time, name.
expect "$zip" "$( (printf '%s\n' LICENSE vantaris.exe; library_files lib; documents_of "$work/zip/$top") |
  sed "s|^|$top/|" | sort)" \
  "$(zipinfo "$zip" | awk 'NF == 9 && $1 ~ /^[-dl][-rwx]+$/ {
      if ($1 ~ /^-/) print $9
      if ($1 != "-rw-r--r--" && $1 != "-rwxr-xr-x") print "MODE: " $0 }' | sort)"
check_documents "$zip" "$work/zip/$top" .
if [ ! -f "$work/zip/$top/docs/vantaris.txt" ]; then
  fail "$zip: no manual docs/vantaris.txt"
elif ! head -n 1 "$work/zip/$top/docs/vantaris.txt" | grep -q '^VANTARIS(1) .* VANTARIS(1)$' ||
  grep -q $'\e\|\b' "$work/zip/$top/docs/vantaris.txt"; then
  fail "$zip: docs/vantaris.txt is not the man page as plain text"
else
  echo "$zip: the manual as text, docs/vantaris.txt, $(wc -l <"$work/zip/$top/docs/vantaris.txt") lines"
fi
if x86_64-w64-mingw32-objdump -t "$work/zip/$top/vantaris.exe" | grep -qx 'no symbols' &&
  ! x86_64-w64-mingw32-objdump -h "$work/zip/$top/vantaris.exe" | grep -q ' \.debug_'; then
  echo "$zip: vantaris.exe stripped"
else
  fail "$zip: vantaris.exe not stripped"
fi
echo "$zip: $(du -b "$zip" | cut -f1) bytes"
exit $status
