// The types checked by TypeScript's tsc --strict: test/types/check.ts uses
// the package as a user would, and names the errors the types must catch.
// tsc is not part of the package: VANTARIS_TSC names it (tools/check_javascript.sh
// installs TypeScript from the registry for it), else tsc on PATH, else skipped.
import { execFileSync, spawnSync } from "node:child_process";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

function tsc() {
  if (process.env.VANTARIS_TSC) {
    return process.env.VANTARIS_TSC;
  }
  return spawnSync("tsc", ["--version"]).status === 0 ? "tsc" : null;
}

test("vantaris.d.ts under tsc --strict", { skip: tsc() === null && "no tsc: set VANTARIS_TSC" }, () => {
  execFileSync(tsc(), ["--project", fileURLToPath(new URL("types/tsconfig.json", import.meta.url))], {
    stdio: "inherit",
  });
});
