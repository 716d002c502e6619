// The canon from WebAssembly is the console program's: the full span's files
// against the frozen digests, a short span against the files in the tree,
// and each canon alone the same as both from one pass.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import {
  canon,
  canonFirstYear,
  canonLastYear,
  line,
  lunarCanon,
  lunarHeaderLine,
  solarCanon,
  solarHeaderLine,
} from "vantaris";

const data = new URL("../../tests/data/", import.meta.url);

// A canon file as the program writes it with header lines: the header, then
// every entry's line, each with CR LF.
function fileOf(header, entries) {
  return [header, ...entries.map(line)].map((text) => `${text}\r\n`).join("");
}

// The frozen SHA-256 of each file, by name.
const frozen = Object.fromEntries(
  readFileSync(new URL("frozen_canon.sha256", data), "ascii")
    .trim()
    .split("\n")
    .map((row) => {
      const [digest, name] = row.split(/\s+/);
      return [name, digest];
    }),
);

const sha256 = (text) => createHash("sha256").update(text, "latin1").digest("hex");

test("the full span gives the frozen canon files", () => {
  const both = canon(canonFirstYear, canonLastYear);
  assert.equal(sha256(fileOf(solarHeaderLine, both.solar)), frozen["eclsolar.txt"]);
  assert.equal(sha256(fileOf(lunarHeaderLine, both.lunar)), frozen["ecllunar.txt"]);
  assert.deepEqual(solarCanon(canonFirstYear, canonLastYear), both.solar);
  assert.deepEqual(lunarCanon(canonFirstYear, canonLastYear), both.lunar);
});

// Every point of the full span, as tools/determinism/ground_points.cpp prints
// them, against the digest the native builds are held to.
test("the full span gives the frozen points", () => {
  const both = canon(canonFirstYear, canonLastYear);
  const points = [...both.solar, ...both.lunar]
    .map((e) => `${e.latitude.toFixed(3)} ${e.longitude.toFixed(3)}\n`)
    .join("");
  const [digest] = readFileSync(new URL("frozen_points.sha256", data), "ascii").split(/\s+/);
  assert.equal(sha256(points), digest);
});

test("1999 to 2001 gives the program's files", () => {
  const file = (name) => readFileSync(new URL(`span_1999_2001/${name}`, data), "latin1");
  assert.equal(fileOf(solarHeaderLine, solarCanon(1999, 2001)), file("eclsolar.txt"));
  assert.equal(fileOf(lunarHeaderLine, lunarCanon(1999, 2001)), file("ecllunar.txt"));
});

test("the span's ends and the constants", () => {
  assert.equal(canonFirstYear, -2000);
  assert.equal(canonLastYear, 4000);
  assert.equal(solarHeaderLine, "  Date      Dw Time UT Jul. day ET ET-UT  Meeus N Gamma    u    E Phase");
  assert.equal(
    lunarHeaderLine,
    "  Date      Dw Time UT Jul. day ET ET-UT  Meeus N Gamma PhPU   PhU   TTl TPU TU",
  );
  // 2000 alone leaves out the partial eclipse of 2000 December 25, a
  // lunation past the span's end.
  const solar2000 = solarCanon(2000, 2000);
  assert.deepEqual(
    solar2000.map((e) => `${e.month}/${e.day}`),
    ["2/5", "7/1", "7/31"],
  );
  assert.equal(solarCanon(2000, 2001)[3].day, 25);
});
