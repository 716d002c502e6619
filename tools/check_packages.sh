#!/usr/bin/env bash
# Builds the packages from the release build (cmake --workflow --preset package)
# and checks what each holds: the program, its man page, the README and the
# licence, and nothing else. Also checks the .deb's control fields and that the
# packed program runs. Then the .zip of the Windows build (cmake --workflow
# --preset windows-package; skipped, with a message, without MinGW-w64):
# vantaris.exe, README.md and LICENSE, listed with unzip -l. Exit status 1 and
# the difference when a package is wrong.
#
#   tools/check_packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build/packages
rm -rf "$dir" && mkdir -p build
cmake --workflow --preset package >build/packages.log 2>&1 || { cat build/packages.log; exit 1; }
deb=$(echo "$dir"/vantaris_*.deb)
tgz=$(echo "$dir"/vantaris-*-Linux.tar.gz)
version=$(dpkg-deb -f "$deb" Version)
top=$(basename "$tgz" .tar.gz)

status=0
# expect NAME WANTED ACTUAL: the sorted file lists must agree.
expect() {
  if [ "$2" = "$3" ]; then
    echo "$1: $(echo "$3" | wc -l) files as expected"
  else
    echo "$1: unexpected contents:"
    diff <(echo "$2") <(echo "$3") || true
    status=1
  fi
}

installed='bin/vantaris
share/doc/vantaris/LICENSE
share/doc/vantaris/README.md
share/man/man1/vantaris.1'

# Files only, without the directories: the .deb installs under /usr, the
# archive unpacks into one top directory.
expect "$deb" "$(sed 's|^|usr/|' <<<"$installed")" \
  "$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)"
expect "$tgz" "$(sed "s|^|$top/|" <<<"$installed")" \
  "$(tar -tzf "$tgz" | grep -v '/$' | sort)"

echo "$deb: version $version, $(du -b "$deb" | cut -f1) bytes; $tgz: $(du -b "$tgz" | cut -f1) bytes"
for field in "Package: vantaris" "Section: science" \
  "Maintainer: the vantaris authors"; do
  if ! dpkg-deb -f "$deb" | grep -qx "$field"; then
    echo "$deb: no control field \"$field\""
    status=1
  fi
done
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
  *libc6*) echo "$deb: Depends: $depends" ;;
  *) echo "$deb: no libc6 among the dependencies: \"$depends\"" && status=1 ;;
esac

# The packed program writes the canon of 1999..2001 of the test data.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
(cd "$unpacked" && printf '%s\n' 1999 2001 y | usr/bin/vantaris >/dev/null)
for file in eclsolar.txt ecllunar.txt; do
  if cmp -s "$unpacked/$file" "tests/data/span_1999_2001/$file"; then
    echo "$deb: the packed program writes $file as expected"
  else
    echo "$deb: the packed program's $file differs from tests/data/span_1999_2001"
    status=1
  fi
done

# The Windows .zip: one top directory holding the program, the README and the
# licence side by side. (tools/check_windows.sh runs the program under wine.)
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "the Windows .zip: skipped, not found: x86_64-w64-mingw32-g++-posix (Debian: g++-mingw-w64-x86-64-posix)"
  exit $status
fi
cmake --workflow --preset windows-package >build/packages-windows.log 2>&1 ||
  { cat build/packages-windows.log; exit 1; }
zip=$(echo "$dir"/vantaris-*-win64.zip)
top=$(basename "$zip" .zip)
# unzip -l: a header of three lines, then length, date, time and name.
expect "$zip" "$(printf '%s\n' LICENSE README.md vantaris.exe | sed "s|^|$top/|")" \
  "$(unzip -l "$zip" | awk 'NR > 3 && $1 ~ /^[0-9]+$/ && NF == 4 { print $4 }' | grep -v '/$' | sort)"
echo "$zip: $(du -b "$zip" | cut -f1) bytes"
exit $status
