// Known eclipses with their fields, and the rules of the entries.
import assert from "node:assert/strict";
import { test } from "node:test";

import { canon, line, lunarCanon, solarCanon } from "vantaris";

// Year asked for, lunation, line, then fields: exact for the integers, the
// letters and the flags; [value, within] for the doubles.
const knownSolar = [
  // The first line of the full span, in the year before the first asked for.
  [-2000, -48237, "-2001/12/28 Sa 09:12.4  990554.416 767.2 -48237.0  1.149  0.021 p 0.707",
    { year: -2001, month: 12, day: 28, weekday: 6, hour: 9, minute: 12, tenth: 4, type: "p", saros: -10,
      jde: [990554.416, 5e-4], deltaT: [46032, 3], gamma: [1.149, 5e-4], u: [0.021, 5e-4],
      magnitude: [0.707, 5e-4] }],
  [1999, 1232, " 1999/08/11 We 11:03.4 2451401.961   1.1   1232.0  0.507 -0.004 T",
    { year: 1999, month: 8, day: 11, weekday: 3, hour: 11, minute: 3, tenth: 4, type: "T", saros: 145,
      jde: [2451401.96145, 5e-6], deltaT: [65.343, 5e-4], gamma: [0.507, 5e-4], u: [-0.0037, 5e-5],
      magnitude: [0, 0] }],
  [2023, 1525, " 2023/04/20 Th 04:22.1 2460054.683   1.5   1525.0 -0.393  0.001 H", { type: "H", saros: 129 }],
  [2024, 1537, " 2024/04/08 Mo 18:19.9 2460409.265   1.5   1537.0  0.345 -0.010 T",
    { year: 2024, month: 4, day: 8, weekday: 1, hour: 18, minute: 19, tenth: 9, type: "T", saros: 139,
      jdUt: [2460409.26384, 5e-6] }],
  [3972, 25634, " 3972/07/23 Su 23:14.6 3172007.615 210.4  25634.0 -1.003 -0.007 t",
    { weekday: 0, type: "t", deltaT: [12624, 3] }],
];

const knownLunar = [
  [-2000, -48236.5, "-2000/01/11 Sa 11:32.8  990568.514 767.2 -48236.5  0.24 2.417  1.418 164 105 43",
    { year: -2000, month: 1, day: 11, weekday: 6, type: "T", saros: 2, hasPartialPhase: true, hasTotalPhase: true,
      penumbralMagnitude: [2.417, 5e-4], umbralMagnitude: [1.418, 5e-4], penumbralSemiduration: [164, 0.5],
      partialSemiduration: [105, 0.5], totalSemiduration: [43, 0.5] }],
  // Penumbral: no partial and no total phase, both semidurations 0.
  [1999, 1225.5, " 1999/01/31 Su 16:20.7 2451210.182   1.1   1225.5 -1.02 1.002 -0.027 130",
    { weekday: 0, type: "N", saros: 114, hasPartialPhase: false, hasTotalPhase: false,
      umbralMagnitude: [-0.027, 5e-4],
      partialSemiduration: [0, 0], totalSemiduration: [0, 0] }],
  // Partial: no total phase.
  [1999, 1231.5, " 1999/07/28 We 11:32.4 2451387.982   1.1   1231.5  0.79 1.436  0.399 155  71",
    { type: "P", saros: 119, hasPartialPhase: true, hasTotalPhase: false, partialSemiduration: [71, 0.5],
      totalSemiduration: [0, 0] }],
  [2025, 1548.5, " 2025/03/14 Fr 07:00.9 2460748.793   1.5   1548.5  0.35 2.259  1.177 180 108 32",
    { type: "T", saros: 123 }],
];

function checkKnown(entries, kind, [asked, lunation, wantedLine, fields]) {
  const found = entries(asked, asked).filter((e) => e.lunation === lunation);
  assert.equal(found.length, 1, `lunation ${lunation}`);
  const [entry] = found;
  assert.equal(entry.kind, kind);
  assert.equal(line(entry), wantedLine);
  for (const [name, wanted] of Object.entries(fields)) {
    if (Array.isArray(wanted)) {
      assert.ok(Math.abs(entry[name] - wanted[0]) <= wanted[1], `${name}: ${entry[name]}, not ${wanted[0]}`);
    } else {
      assert.equal(entry[name], wanted, name);
    }
  }
}

for (const known of knownSolar) {
  test(`solar eclipse ${known[2].slice(0, 11).trim()}`, () => checkKnown(solarCanon, "solar", known));
}
for (const known of knownLunar) {
  test(`lunar eclipse ${known[2].slice(0, 11).trim()}`, () => checkKnown(lunarCanon, "lunar", known));
}

test("the solar eclipses of 2024 to 2030, by type", () => {
  assert.equal(solarCanon(2024, 2030).map((e) => e.type).join(""), "TAppATATATppppAT");
});

test("entries are plain objects with the fields of their kind, in the order of the line", () => {
  const { solar, lunar } = canon(1999, 1999);
  const moment = ["kind", "year", "month", "day", "weekday", "hour", "minute", "tenth", "jde", "deltaT",
    "lunation", "gamma", "latitude", "longitude", "saros", "jdUt"];
  assert.deepEqual(Object.keys(solar[0]), [...moment, "type", "u", "magnitude"]);
  assert.deepEqual(Object.keys(lunar[0]), [...moment, "type", "penumbralMagnitude", "umbralMagnitude",
    "penumbralSemiduration", "partialSemiduration", "totalSemiduration", "hasPartialPhase", "hasTotalPhase"]);
  for (const entry of [...solar, ...lunar]) {
    assert.equal(Object.getPrototypeOf(entry), Object.prototype);
    assert.deepEqual(structuredClone(entry), entry);
    assert.equal(line(JSON.parse(JSON.stringify(entry))), line(entry));
  }
});

test("a lunar entry's type and phases are its line's columns", () => {
  // 72 characters penumbral, 76 with a partial phase, 79 with a total one.
  const columns = { N: 72, P: 76, T: 79 };
  for (const entry of lunarCanon(1990, 2030)) {
    const type = entry.hasTotalPhase ? "T" : entry.hasPartialPhase ? "P" : "N";
    assert.equal(entry.type, type, line(entry));
    assert.equal(line(entry).length, columns[type], line(entry));
    assert.ok(!entry.hasTotalPhase || entry.hasPartialPhase);
  }
});

// Degrees of great circle between two points given in degrees.
function distance(latitude1, longitude1, latitude2, longitude2) {
  const radians = Math.PI / 180;
  const [f1, f2] = [latitude1 * radians, latitude2 * radians];
  const dl = (longitude2 - longitude1) * radians;
  const cosine = Math.sin(f1) * Math.sin(f2) + Math.cos(f1) * Math.cos(f2) * Math.cos(dl);
  return Math.acos(Math.min(1, cosine)) / radians;
}

test("the points of greatest eclipse against NASA's, within docs/accuracy.md's distances", () => {
  // Year, month, day; NASA's latitude and longitude; the distance docs/accuracy.md states.
  const points = [
    [2006, 3, 29, 23.17, 16.78, 0.70],
    [2017, 8, 21, 36.95, -87.6, 0.03],
    [2024, 4, 8, 25.3, -104.1, 0.69],
  ];
  for (const [year, month, day, latitude, longitude, within] of points) {
    const [entry] = solarCanon(year, year).filter((e) => e.month === month && e.day === day);
    const apart = distance(entry.latitude, entry.longitude, latitude, longitude);
    assert.ok(apart <= within + 0.005, `${year}-${month}-${day}: ${apart.toFixed(3)}°`);
  }
});

test("every point lies on the Earth, a lunar one near the point opposite the Sun", () => {
  const { solar, lunar } = canon(-2000, 4000);
  for (const entry of [...solar, ...lunar]) {
    assert.ok(Math.abs(entry.latitude) <= 90 && entry.longitude > -180 && entry.longitude <= 180, line(entry));
  }
  // The antisolar point: its latitude within the obliquity (below 24 degrees
  // over the canon), its longitude -15 degrees per hour of UT but for the
  // equation of time (up to 4.5 degrees); the Moon's point is at most 1.6
  // degrees (gamma times its parallax) from it.
  for (const entry of lunar) {
    const hours = ((entry.jdUt + 0.5) % 1) * 24;
    const fromAntisolar = (((entry.longitude + 15 * hours) % 360) + 540) % 360 - 180;
    assert.ok(Math.abs(entry.latitude) < 24 + 1.6 && Math.abs(fromAntisolar) < 4.5 + 1.6, line(entry));
  }
});

test("jdUt is the instant of jde and deltaT, and the saros steps with the lunations", () => {
  const { solar, lunar } = canon(-2000, 4000);
  for (const entries of [solar, lunar]) {
    const byLunation = new Map(entries.map((e) => [e.lunation, e]));
    for (const entry of entries) {
      assert.equal(entry.jdUt, entry.jde - entry.deltaT / 86400);
      assert.ok(Number.isInteger(entry.saros));
      // A saros (223 lunations) later, the same series; an inex (358) later, the next.
      assert.equal(byLunation.get(entry.lunation + 223)?.saros ?? entry.saros, entry.saros);
      assert.equal(byLunation.get(entry.lunation + 358)?.saros ?? entry.saros + 1, entry.saros + 1);
    }
  }
});

test("line() formats the fields it is given", () => {
  const [entry] = solarCanon(2024, 2024);
  assert.equal(line({ ...entry, type: "A", gamma: -0.5 }),
    " 2024/04/08 Mo 18:19.9 2460409.265   1.5   1537.0 -0.500 -0.010 A");
});
