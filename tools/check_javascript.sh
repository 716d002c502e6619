#!/usr/bin/env bash
# Builds the npm package in js/ as a fresh clone has it and uses it as its
# users would:
#
#   build     npm run build: lib/vantaris.wasm by clang's wasm32-wasi target,
#             and the page in js/site; no network, no npm install
#   test      npm test, the types under tsc --strict among them, with
#             TypeScript from the npm registry in a scratch folder
#   pack      npm pack: one vantaris-<version>.tgz of at most 200 KB, holding
#             the module, its types, the .wasm, the licence and nothing else
#   install   npm install --offline of the tarball into an empty project: that
#             package and nothing else; a Node.js program and tsc --strict
#             there import "vantaris" as a user's do
#   page      js/site in Debian's headless Chromium through the DevTools
#             protocol (tools/javascript/check_page.mjs)
#   checks    js/wasm's C++ formatted, clang-tidy clean (findings as errors),
#             and the build without a compiler warning
#
# Exit status 1 and what went wrong when a case fails.
#
#   tools/check_javascript.sh [--screenshot FILE.png]   (the page as checked, for docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
root=$source/build/javascript-check
rm -rf "$root"
mkdir -p "$root"
export npm_config_update_notifier=false npm_config_audit=false npm_config_fund=false

major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$major" -lt 20 ]; then
  echo "check_javascript: Node.js $(node --version) is too old: the package and its checks need 20 or later" >&2
  exit 1
fi

echo "javascript: build"
(cd js && npm run --silent build) 2>&1 | tee "$root/build.log"
if grep -q "warning:" "$root/build.log"; then
  echo "check_javascript: the build warns" >&2
  exit 1
fi
wasm_bytes=$(stat -c %s js/lib/vantaris.wasm)
echo "javascript: lib/vantaris.wasm: $wasm_bytes bytes, $(gzip -9c js/lib/vantaris.wasm | wc -c) gzipped"

echo "javascript: test"
# TypeScript 5, pinned by its major version: a new one does not change the check unannounced.
npm install --silent --no-save --prefix "$root/typescript" typescript@5 >/dev/null
tsc=$root/typescript/node_modules/.bin/tsc
echo "javascript: TypeScript $("$tsc" --version)"
(cd js && VANTARIS_TSC=$tsc npm test)

echo "javascript: pack"
version=$(node -p 'require("./js/package.json").version')
(cd js && npm pack --silent --pack-destination "$root" >/dev/null)
tarball=$root/vantaris-$version.tgz
bytes=$(stat -c %s "$tarball")
if [ "$bytes" -gt 204800 ]; then
  echo "check_javascript: $tarball is $bytes bytes, more than 200 KB" >&2
  exit 1
fi
members=$(tar -tzf "$tarball" | sort | tr '\n' ' ')
wanted="package/LICENSE package/lib/vantaris.d.ts package/lib/vantaris.js package/lib/vantaris.wasm package/package.json "
if [ "$members" != "$wanted" ]; then
  echo "check_javascript: the tarball holds: $members; wanted: $wanted" >&2
  exit 1
fi
echo "javascript: vantaris-$version.tgz: $bytes bytes: $members"

echo "javascript: install"
project=$root/project
mkdir -p "$project"
printf '{ "name": "user", "private": true, "type": "module" }\n' >"$project/package.json"
(cd "$project" && npm install --silent --offline "$tarball")
installed=$(cd "$project/node_modules" && ls -A | grep -v '^\.package-lock\.json$' | tr '\n' ' ')
if [ "$installed" != "vantaris " ]; then
  echo "check_javascript: the install added: $installed" >&2
  exit 1
fi
cat >"$project/first.js" <<'EOF'
import { canon, line } from "vantaris";
const { solar, lunar } = canon(2024, 2030);
console.log(`${solar.length} solar and ${lunar.length} lunar eclipses; the first: ${line(solar[0])}`);
EOF
said=$(cd "$project" && node first.js)
echo "javascript: installed: $said"
[ "$said" = "16 solar and 15 lunar eclipses; the first:  2024/04/08 Mo 18:19.9 2460409.265   1.5   1537.0  0.345 -0.010 T" ]
cp js/test/types/check.ts js/test/types/tsconfig.json "$project/"
(cd "$project" && "$tsc" --project tsconfig.json)
echo "javascript: installed: tsc --strict takes the types from the package's exports"

echo "javascript: page"
node --experimental-websocket tools/javascript/check_page.mjs js/site "$@"

echo "javascript: checks"
clang-format --dry-run --Werror js/wasm/*.cpp js/wasm/*.hpp
includes=(-Iinclude -Ijs)
for room in js/build/rooms/*; do includes+=("-I$room"); done
clang-tidy --quiet --header-filter='js/wasm/' js/wasm/*.cpp -- --target=wasm32-wasi -std=c++20 -fexceptions \
  "${includes[@]}" >"$root/tidy.log" 2>&1 || { cat "$root/tidy.log"; exit 1; }
echo "javascript: checks: js/wasm formatted, clang-tidy clean, built without a warning"
