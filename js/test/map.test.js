// The page's map: the accuracy figures it draws are docs/accuracy.md's, and
// the shapes it shades hold what they say.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { cap, centralGamma, hemisphere, pointUncertainty, uncertaintyOf } from "../page/map.js";

test("the rings' radii are the 95 % figures of docs/accuracy.md, by era and kind", () => {
  const page = readFileSync(new URL("../../docs/accuracy.md", import.meta.url), "utf8");
  const kinds = { "central, γ within ±0.9": "central", "near the limb and partial": "limb", lunar: "lunar" };
  const rows = page
    .slice(page.indexOf("## Where on Earth"))
    .split("\n")
    .map((row) => row.replaceAll("*", "").split("|").map((cell) => cell.trim()))
    .filter((cells) => cells[2] in kinds);
  assert.equal(rows.length, 12);
  for (const [, years, kind, , , ninetyFive] of rows) {
    const first = Number(years.split("–")[0].replace("−", "-"));
    const era = pointUncertainty.find((e) => e.first === first);
    assert.equal(era?.[kinds[kind]], Number(ninetyFive.replace("°", "")), `${years} ${kind}`);
  }
  assert.match(page, new RegExp(`γ within ±${centralGamma}`));
  const entry = (year, kind, gamma) => ({ year, kind, gamma });
  const cases = [
    [entry(-2001, "solar", 0.3), 10.08], [entry(0, "lunar", 0.3), 6.82], [entry(2024, "solar", 0.345), 1.22],
    [entry(2025, "solar", -0.9), 0.75], [entry(2500, "solar", 1.2), 4.41], [entry(4000, "lunar", 0), 8.08],
  ];
  for (const [e, degrees] of cases) {
    assert.equal(uncertaintyOf(e).degrees, degrees, JSON.stringify(e));
  }
});

const radians = Math.PI / 180;
function distance([lon1, lat1], [lon2, lat2]) {
  const cosine =
    Math.sin(lat1 * radians) * Math.sin(lat2 * radians) +
    Math.cos(lat1 * radians) * Math.cos(lat2 * radians) * Math.cos((lon2 - lon1) * radians);
  return Math.acos(Math.max(-1, Math.min(1, cosine))) / radians;
}

// Whether a point of the map lies inside any of the rings (even-odd).
function inside(rings, [lon, lat]) {
  let count = 0;
  for (const ring of rings) {
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
      const [x1, y1] = ring[i];
      const [x2, y2] = ring[j];
      if (y1 > lat !== y2 > lat && lon < ((x2 - x1) * (lat - y1)) / (y2 - y1) + x1) {
        count++;
      }
    }
  }
  return count % 2 === 1;
}

// Centres on the equator, near the poles, by the antimeridian.
const centres = [[-102.76, 2.69], [0, 0], [0, -0], [179.5, -30], [-179.9, 60], [40, 88.5], [-60, -89.2], [90, 45]];

test("a solar eclipse's ring: its edge at the radius, the point inside, on either side of +-180", () => {
  for (const [lon, lat] of centres) {
    for (const radius of [0.75, 1.22, 11.05]) {
      const rings = cap(lat, lon, radius);
      for (const [x, y] of rings[0].filter(([, y]) => Math.abs(y) !== 90)) {
        assert.ok(Math.abs(distance([x, y], [lon, lat]) - radius) < 1e-9, `${lon} ${lat} ${radius}`);
      }
      // Points of the map near and far, each inside exactly when within the radius.
      for (const [dx, dy] of [[0, 0], [0.3, -0.2], [-0.5, 0.4], [2, 1], [-8, 6], [15, -12], [120, 0]]) {
        const y = Math.max(-89.99, Math.min(89.99, lat + dy * radius / 2));
        const x = ((lon + dx * radius / 2 + 540) % 360) - 180;
        const within = distance([x, y], [lon, lat]) < radius;
        if (Math.abs(distance([x, y], [lon, lat]) - radius) > 0.05) {
          assert.equal(inside(rings, [x, y]), within, `${lon} ${lat} ${radius}: ${x} ${y}`);
        }
      }
    }
  }
});

test("a lunar eclipse's half of the Earth: within 90 degrees of the point under the Moon", () => {
  for (const [lon, lat] of centres) {
    const rings = hemisphere(lat, lon);
    for (let x = -179.5; x < 180; x += 7) {
      for (let y = -89.5; y < 90; y += 7) {
        const apart = distance([x, y], [lon, lat]);
        if (Math.abs(apart - 90) > 1) {
          assert.equal(inside(rings, [x, y]), apart < 90, `${lon} ${lat}: ${x} ${y}`);
        }
      }
    }
  }
});
