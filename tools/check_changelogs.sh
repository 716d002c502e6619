#!/usr/bin/env bash
# Checks that the records of changes are in step with the project's version
# (project() in CMakeLists.txt, or VERSION): NEWS.md, the .deb's
# packaging/changelog.in and the Debian source package's
# packaging/debian/changelog each begin with an entry for it, and they hold
# entries for the same versions. The Debian changelog parses without a
# warning (dpkg-parsechangelog, where dpkg-dev is installed), and neither it
# nor packaging/debian/control holds a placeholder left to fill in. A new
# version needs one entry at the top of each of the three. Exit status 1 and
# a line for each fault.
#
#   tools/check_changelogs.sh [VERSION]
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"
version=${1:-$(project_version)}

# The versions of each record, newest first, one a line.
news=$(sed -n 's/^## \([0-9][0-9.]*\)\( .*\)\{0,1\}$/\1/p' NEWS.md)
deb=$(sed -n 's/^vantaris (\([0-9.]*\)) .*/\1/p' packaging/changelog.in)
debian=$(sed -n 's/^vantaris (\([0-9.]*\)-[0-9]*) .*/\1/p' packaging/debian/changelog | uniq)
for record in "NEWS.md:$news" "packaging/changelog.in:$deb" "packaging/debian/changelog:$debian"; do
  name=${record%%:*} versions=${record#*:}
  [ "$(head -n 1 <<<"$versions")" = "$version" ] ||
    fail "$name: its latest entry is for \"$(head -n 1 <<<"$versions")\", not $version"
  [ "$versions" = "$news" ] ||
    fail "$name: entries for $(echo $versions), NEWS.md for $(echo $news)"
done

if command -v dpkg-parsechangelog >/dev/null; then
  warnings=$(dpkg-parsechangelog -l packaging/debian/changelog --all 2>&1 >/dev/null || echo failed)
  [ -z "$warnings" ] || fail "packaging/debian/changelog: dpkg-parsechangelog: $warnings"
fi
left=$(grep -l '@[A-Za-z_]*@' packaging/debian/changelog packaging/debian/control || true)
[ -z "$left" ] || fail "placeholders left in $(echo $left)"
[ $status -ne 0 ] || echo "NEWS.md, packaging/changelog.in and packaging/debian/changelog: latest entry $version, the same versions ($(echo $news))"
exit $status
