#!/usr/bin/env bash
# Checks the documents of an installed tree or an unpacked package: every
# relative link of every .md file under ROOT/DOC leads to a file inside ROOT
# (the manual included); every file under ROOT/DOC but the README, the
# licence, the changelogs, the program and the library's files (where the
# documents lie beside them, as in the .zip) is linked to; none of the
# developers' documents (CONTRIBUTING.md, ARCHITECTURE.md, docs/packaging.md)
# is there; the README's first screen (24 lines) holds no build command, and
# no page a part meant for the source alone. One line for what was found;
# exit status 1 and a line for each fault.
#
#   tools/check_documents.sh NAME ROOT DOC
#
# NAME names the tree in the messages; DOC is relative to ROOT. DOC may hold
# the documentation directories of several packages (usr/share/doc), whose
# pages link one another.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: tools/check_documents.sh NAME ROOT DOC" >&2
  exit 2
fi
. "$(dirname "$0")/helpers.sh"
source=$vantaris_source
name=$1
root=$(realpath -m -s "$2")
doc=$(realpath -m -s "$root/$3")

reached=() broken=() count=0
while IFS= read -r page; do
  while IFS= read -r link; do
    count=$((count + 1))
    target=$(realpath -m -s "$(dirname "$page")/$link")
    if [ -f "$target" ] && [[ $(realpath -m "$target") == "$root"/* ]]; then
      reached+=("$target")
    else
      broken+=("${page#"$doc"/} -> $link")
    fi
  done < <(cmake -DMARKDOWN="$page" -P "$source/cmake/documents.cmake")
done < <(find "$doc" -name '*.md' | sort)
[ ${#broken[@]} -eq 0 ] || fail "$name: links that lead to no file of the package: ${broken[*]}"

unlinked=()
while IFS= read -r file; do
  case ${file#"$doc"/} in
    include/* | lib/*) continue ;;
  esac
  case ${file##*/} in
    README.md | LICENSE | copyright | changelog.gz | changelog.Debian.gz | vantaris.exe) continue ;;
  esac
  printf '%s\n' "${reached[@]}" | grep -qxF "$file" || unlinked+=("${file#"$doc"/}")
done < <(find "$doc" \( -type f -o -type l \) | sort)
[ ${#unlinked[@]} -eq 0 ] || fail "$name: documents no document links to: ${unlinked[*]}"

developers=()
for file in CONTRIBUTING.md ARCHITECTURE.md packaging.md; do
  [ -z "$(find "$doc" -name "$file")" ] || developers+=("$file")
done
[ ${#developers[@]} -eq 0 ] || fail "$name: holds the developers' ${developers[*]}"

while IFS= read -r readme; do
  ! head -n 24 "$readme" | grep -q 'cmake ' ||
    fail "$name: ${readme#"$doc"/} has a build command on its first screen"
done < <(find "$doc" -name README.md)
marked=$(grep -rl -e '<!-- in the source only -->' -e '<!-- once installed' --include='*.md' "$doc" || true)
[ -z "$marked" ] || fail "$name: pages with parts for the source alone: ${marked//"$doc"\//}"

[ $status -ne 0 ] ||
  echo "$name: $count links of $(find "$doc" -name '*.md' | wc -l) documents resolve inside the package"
exit $status
