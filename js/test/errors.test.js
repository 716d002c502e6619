// Years that are refused: a bad span is RangeError with the library's
// message, a year that is not an integer number TypeError; every function
// refuses alike, and the module works on after a refusal.
import assert from "node:assert/strict";
import { test } from "node:test";

import { canon, line, lunarCanon, solarCanon } from "vantaris";

const functions = { solarCanon, lunarCanon, canon };

const refusedSpans = [
  [-2001, 0, "vantaris: first year -2001 is outside the years -2000 to 4000"],
  [4001, 4001, "vantaris: first year 4001 is outside the years -2000 to 4000"],
  [0, 4001, "vantaris: last year 4001 is outside the years -2000 to 4000"],
  [-2000, -2001, "vantaris: last year -2001 is outside the years -2000 to 4000"],
  [2000, 1999, "vantaris: first year 2000 is after last year 1999 (both within -2000 to 4000)"],
  // Not taken modulo 2**16 or 2**32, nor clipped.
  [67536, 2000, "vantaris: first year 67536 is outside the years -2000 to 4000"],
  [2000, 2 ** 32 + 2000, "vantaris: last year 4294969296 is outside the years -2000 to 4000"],
  [-(2 ** 70), 2000, "vantaris: first year -1180591620717411303424 is outside the years -2000 to 4000"],
  [2 ** 31 - 1, 2 ** 31, "vantaris: first year 2147483647 is outside the years -2000 to 4000"],
  [2000, -(2 ** 63), "vantaris: last year -9223372036854775808 is outside the years -2000 to 4000"],
];

const notIntegers = [
  ["2000", "string"], [2000.5, "2000.5"], [null, "null"], [undefined, "undefined"], [NaN, "NaN"],
  [Infinity, "Infinity"], [2000n, "bigint"], [true, "boolean"], [[2000], "object"],
];

for (const [name, compute] of Object.entries(functions)) {
  test(`${name}: a refused span is RangeError with the library's message`, () => {
    for (const [first, last, message] of refusedSpans) {
      assert.throws(() => compute(first, last), { name: "RangeError", message });
    }
  });

  test(`${name}: a year that is not an integer number is TypeError`, () => {
    for (const [year, what] of notIntegers) {
      assert.throws(() => compute(year, 2000),
        { name: "TypeError", message: `vantaris: firstYear must be an integer number, not ${what}` });
      assert.throws(() => compute(1999, year),
        { name: "TypeError", message: `vantaris: lastYear must be an integer number, not ${what}` });
    }
  });
}

test("after a refusal the canon is what it was", () => {
  const before = canon(1999, 2001);
  for (const [first, last] of refusedSpans) {
    assert.throws(() => canon(first, last), RangeError);
  }
  assert.deepEqual(canon(1999, 2001), before);
  assert.equal(solarCanon(-0, 0).length, solarCanon(0, 0).length);
});

test("line() refuses what is not an entry", () => {
  const [entry] = lunarCanon(2000, 2000);
  const refused = [
    [undefined, TypeError], [{}, TypeError], [{ ...entry, kind: "comet" }, TypeError],
    [{ ...entry, year: "2000" }, TypeError], [{ ...entry, year: 2000.5 }, TypeError],
    [{ ...entry, gamma: undefined }, TypeError], [{ ...entry, hasTotalPhase: 1 }, TypeError],
    [{ ...entry, weekday: 7 }, RangeError], [{ ...entry, weekday: -1 }, RangeError],
    [{ ...solarCanon(2000, 2000)[0], type: "TT" }, TypeError],
    [{ ...solarCanon(2000, 2000)[0], type: "Ω" }, TypeError],
  ];
  for (const [value, error] of refused) {
    assert.throws(() => line(value), error, JSON.stringify(value));
  }
});
