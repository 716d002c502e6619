#!/usr/bin/env bash
# Runs tools/accuracy/compare_canon.py on the catalogue extracts of anchors/
# and checks that the tables of docs/accuracy.md (from "### Eclipses" to the
# next "## " heading) are exactly what it prints, its headings one level
# down. Exit status 1 and the difference when they are not.
#
#   tools/check_accuracy.sh [PROGRAM]
#
# PROGRAM is the vantaris that the tool runs (default: its own choice,
# build/release/vantaris, else build/dev/vantaris).
set -euo pipefail
. "$(dirname "$0")/helpers.sh"
cd "$vantaris_source"

options=()
[ $# -eq 0 ] || options=(--vantaris "$1")
printed=$(python3 tools/accuracy/compare_canon.py "${options[@]}")
tables=$(sed -n '/^## Eclipses$/,$p' <<<"$printed" | sed 's/^## /### /')
documented=$(awk '/^### Eclipses$/ { on = 1 } on && /^## / { exit } on' docs/accuracy.md)
if [ -z "$tables" ]; then
  fail "compare_canon.py printed no tables"
elif diff <(echo "$documented") <(echo "$tables") >/dev/null; then
  echo "docs/accuracy.md: its tables are what compare_canon.py prints from anchors/ ($(grep -c '^|' <<<"$tables") table lines)"
else
  fail "docs/accuracy.md: its tables (<) are not what compare_canon.py prints from anchors/ (>):"
  diff <(echo "$documented") <(echo "$tables") || true
fi
exit $status
