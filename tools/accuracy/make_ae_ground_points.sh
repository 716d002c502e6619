#!/usr/bin/env bash
# Makes tools/accuracy/ae_ground_points.csv again: installs the npm package
# astronomy-engine 2.1.19 (the version that made anchors/ae_eclipses_-2000_4000.csv)
# into a scratch directory, runs ae_ground_points.mjs with it over that file,
# and removes the directory. Needs node and npm (Debian: nodejs, npm) and the
# npm registry; nothing else runs it.
#
#   tools/accuracy/make_ae_ground_points.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

for command in node npm; do
  command -v "$command" >/dev/null || { echo "make_ae_ground_points: $command not found (Debian: nodejs, npm)" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
npm install --prefix "$scratch" --no-save --no-audit --no-fund --no-package-lock \
  astronomy-engine@2.1.19 >/dev/null
AE_MODULE_DIR=$scratch node tools/accuracy/ae_ground_points.mjs \
  anchors/ae_eclipses_-2000_4000.csv >tools/accuracy/ae_ground_points.csv
echo "tools/accuracy/ae_ground_points.csv: $(($(wc -l <tools/accuracy/ae_ground_points.csv) - 1)) points"
