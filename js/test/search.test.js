// The eclipse nearest an instant, against the full lists, and the instant of
// a date.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  canon,
  canonFirstYear,
  canonLastYear,
  julianDay,
  nextLunarEclipse,
  nextSolarEclipse,
  previousLunarEclipse,
  previousSolarEclipse,
} from "vantaris";

const full = canon(canonFirstYear, canonLastYear);

// The index of the first instant after t (strictly), in sorted instants.
function firstAfter(instants, t) {
  let low = 0;
  let high = instants.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (instants[middle] > t) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// The double next to x toward +Infinity (x finite).
function nextUp(x) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, x);
  const bits = view.getBigInt64(0);
  view.setBigInt64(0, x === 0 ? 1n : x > 0 ? bits + 1n : bits - 1n);
  return view.getFloat64(0);
}

// A fixed sequence of numbers in [0, 1): the same instants on every run.
function* uniform(seed) {
  let state = seed;
  for (;;) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    yield state / 2 ** 32;
  }
}

const searches = [
  ["solar", nextSolarEclipse, previousSolarEclipse],
  ["lunar", nextLunarEclipse, previousLunarEclipse],
];

for (const [kind, next, previous] of searches) {
  test(`${kind}: next and previous against the full list`, () => {
    const entries = full[kind];
    const instants = entries.map((e) => e.jdUt);
    const first = instants[0];
    const last = instants.at(-1);
    const tries = [first, last, first - 1, last + 1, nextUp(first), -nextUp(-last), -1e300, 1e300, 0];
    // Instants on and next to eclipses all through the span.
    for (let i = 0; i < entries.length; i += 997) {
      tries.push(instants[i], nextUp(instants[i]), -nextUp(-instants[i]));
    }
    const random = uniform(2024);
    for (let i = 0; i < 500; i++) {
      tries.push(first - 300 + random.next().value * (last - first + 600));
    }
    for (const t of tries) {
      const after = firstAfter(instants, t);
      const before = instants[after - 1] === t ? after - 2 : after - 1;
      assert.deepEqual(next(t), after < entries.length ? entries[after] : null, `next ${t}`);
      assert.deepEqual(previous(t), before >= 0 ? entries[before] : null, `previous ${t}`);
    }
  });

  test(`${kind}: a search refuses what is not an instant`, () => {
    for (const search of [next, previous]) {
      for (const [t, what] of [[NaN, "nan"], [Infinity, "inf"], [-Infinity, "-inf"]]) {
        assert.throws(() => search(t),
          { name: "RangeError", message: `vantaris: the instant ${what} is not a finite Julian day` });
      }
      for (const [t, what] of [["2460400", "string"], [null, "null"], [undefined, "undefined"],
        [2460400n, "bigint"], [new Date(), "object"]]) {
        assert.throws(() => search(t),
          { name: "TypeError", message: `vantaris: jdUt must be a number, not ${what}` });
      }
      // The module works on after a refusal.
      assert.deepEqual(search(2460400), search(2460400));
    }
  });
}

test("the searches answer users' questions", () => {
  const after2027 = nextSolarEclipse(julianDay(2027, 1, 1));
  assert.deepEqual([after2027.year, after2027.month, after2027.day, after2027.type], [2027, 2, 6, "A"]);
  const total = nextSolarEclipse(after2027.jdUt);
  assert.deepEqual([total.month, total.day, total.type], [8, 2, "T"]);
  assert.equal(previousLunarEclipse(julianDay(2027, 1, 1)).type, "P");
  assert.equal(nextSolarEclipse(2460400).saros, 139);
});

test("julianDay in the canon's calendar", () => {
  const days = [
    [[2000, 1, 1, 12], 2451545],
    [[1582, 10, 4], 2299159.5],
    [[1582, 10, 15], 2299160.5],
    [[-4712, 1, 1, 12], 0],
    [[2024, 4, 8, 18.25], 2460408.5 + 18.25 / 24],
  ];
  for (const [date, day] of days) {
    assert.equal(julianDay(...date), day, date.join("/"));
  }
});

test("julianDay refuses what is not a date", () => {
  const refused = [
    [[2000, 13, 1], RangeError, "vantaris: month 13 is outside 1 to 12"],
    [[2023, 2, 29], RangeError, "vantaris: day 29 is outside 2023/2 (1 to 28)"],
    [[1582, 10, 10], RangeError,
      "vantaris: 1582/10/10 is not a date: 1582 October 4 (Julian) is followed by October 15 (Gregorian)"],
    [[2000, 1, 1, 24], RangeError, "vantaris: hour 24.000000 is outside [0, 24)"],
    [[2000, 1, 1, NaN], RangeError, "vantaris: hour nan is outside [0, 24)"],
    // Not taken modulo 2**32.
    [[2000, 2 ** 32 + 1, 1], RangeError, "vantaris: month 4294967297 is outside 1 to 12"],
    [[2000, 1, -(2 ** 40)], RangeError, "vantaris: day -1099511627776 is outside 2000/1 (1 to 31)"],
    [[2 ** 31, 1, 1], RangeError,
      "vantaris: year 2147483648 is outside the years julianDay takes (-2147483648 to 2147483647)"],
    [["2000", 1, 1], TypeError, "vantaris: year must be an integer number, not string"],
    [[2000, 1.5, 1], TypeError, "vantaris: month must be an integer number, not 1.5"],
    [[2000, 1, null], TypeError, "vantaris: day must be an integer number, not null"],
    [[2000, 1, 1, "12"], TypeError, "vantaris: hour must be a number, not string"],
  ];
  for (const [date, error, message] of refused) {
    assert.throws(() => julianDay(...date), { name: error.name, message }, String(date));
  }
});
