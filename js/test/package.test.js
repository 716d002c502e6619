// The package: its version is the project's, and it holds what it names.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { test } from "node:test";

const packageJson = JSON.parse(readFileSync(new URL("../package.json", import.meta.url), "utf8"));

test("the version is the one project() states in CMakeLists.txt", () => {
  const lists = readFileSync(new URL("../../CMakeLists.txt", import.meta.url), "utf8");
  assert.equal(packageJson.version, lists.match(/project\(vantaris VERSION (\S+)/)[1]);
});

test("the exports name the module, its types and the .wasm, and each is there", () => {
  const main = packageJson.exports["."];
  assert.equal(Object.keys(main)[0], "types");
  for (const path of [main.types, main.default, packageJson.exports["./vantaris.wasm"]]) {
    assert.ok(existsSync(new URL(`../${path}`, import.meta.url)), path);
    assert.ok(packageJson.files.includes(path.slice(2)), path);
  }
  assert.equal(packageJson.dependencies, undefined);
  assert.equal(packageJson.devDependencies, undefined);
});
