// The page's map, equirectangular: the land, each eclipse a mark at its point
// (entry.latitude, entry.longitude), and for the chosen eclipse where it is
// seen: for a lunar eclipse the half of the Earth with the Moon above the
// horizon, for a solar one a ring of the point's uncertainty around it.
import { svg } from "./svg.js";
import { land } from "./world_outline.js";

// docs/accuracy.md, "Where on Earth": 95 % of the canon's points lie within
// these distances (degrees) of an independent library's, by era (years
// first <= year < last; the canon's first eclipse, in -2001, with the first
// era) and kind.
export const pointUncertainty = [
  { first: -2000, last: 0, central: 10.08, limb: 11.05, lunar: 8.18 },
  { first: 0, last: 1000, central: 6.94, limb: 4.15, lunar: 6.82 },
  { first: 1000, last: 2500, central: 1.22, limb: 0.75, lunar: 1.06 },
  { first: 2500, last: 4000, central: 8.02, limb: 4.41, lunar: 8.08 },
];
// That table's central solar eclipses: gamma within +-0.9.
export const centralGamma = 0.9;

// The 95 % distance of an entry's point, with the era and kind it is of.
export function uncertaintyOf(entry) {
  const era = pointUncertainty.find((e) => entry.year < e.last) ?? pointUncertainty.at(-1);
  const kind = entry.kind === "lunar" ? "lunar" : Math.abs(entry.gamma) < centralGamma ? "central" : "limb";
  return { degrees: era[kind], era, kind };
}

// "25.4° N, 104.8° W".
export function placeOf(latitude, longitude) {
  const north = `${Math.abs(latitude).toFixed(1)}° ${latitude < 0 ? "S" : "N"}`;
  const east = `${Math.abs(longitude).toFixed(1)}° ${longitude < 0 ? "W" : "E"}`;
  return `${north}, ${east}`;
}

// ---- Geometry -------------------------------------------------------------------

// The map's units are tenths of a degree, y to the south, as the outline's.
const x = (longitude) => longitude * 10;
const y = (latitude) => -latitude * 10;
const radians = Math.PI / 180;

function pathOf(rings) {
  return rings
    .map((ring) => `M${ring.map(([lon, lat]) => `${x(lon).toFixed(1)} ${y(lat).toFixed(1)}`).join("L")}Z`)
    .join("");
}

// Within 90 degrees of the point under the Moon: its edge, a great circle,
// lies at each longitude at atan(-cos(lon - lon0) / tan(lat0)), and the half
// holds the pole on the point's side.
export function hemisphere(latitude, longitude) {
  const tangent = latitude === 0 ? 0 : Math.tan(latitude * radians); // -0 as +0
  const pole = latitude >= 0 ? 90 : -90;
  const edge = [];
  for (let lon = -180; lon <= 180; lon++) {
    const at = Math.atan(-Math.cos((lon - longitude) * radians) / tangent) / radians;
    edge.push([lon, Number.isNaN(at) ? 0 : at]);
  }
  return [[...edge, [180, pole], [-180, pole]]];
}

// Within radius degrees of a point: the circle's ring, its longitudes made
// continuous; one around a pole closed along the map's edge there, and one
// reaching past +-180 drawn again on the other side, for the edge to cut.
export function cap(latitude, longitude, radius) {
  const f0 = latitude * radians;
  const d = radius * radians;
  const ring = [];
  for (let step = 0; step <= 180; step++) {
    const azimuth = (step / 180) * 2 * Math.PI;
    const f = Math.asin(Math.sin(f0) * Math.cos(d) + Math.cos(f0) * Math.sin(d) * Math.cos(azimuth));
    let lon =
      longitude +
      Math.atan2(Math.sin(azimuth) * Math.sin(d) * Math.cos(f0), Math.cos(d) - Math.sin(f0) * Math.sin(f)) /
        radians;
    const previous = ring.at(-1)?.[0] ?? lon;
    lon += 360 * Math.round((previous - lon) / 360);
    ring.push([lon, f / radians]);
  }
  if (Math.abs(ring.at(-1)[0] - ring[0][0]) > 180) {
    const pole = latitude >= 0 ? 90 : -90;
    ring.push([ring.at(-1)[0], pole], [ring[0][0], pole]);
  }
  const rings = [ring];
  if (Math.min(...ring.map((p) => p[0])) < -180) {
    rings.push(ring.map(([lon, lat]) => [lon + 360, lat]));
  }
  if (Math.max(...ring.map((p) => p[0])) > 180) {
    rings.push(ring.map(([lon, lat]) => [lon - 360, lat]));
  }
  return rings;
}

// ---- The drawing ----------------------------------------------------------------

// Marks drawn one element each, to be pointed at and chosen; beyond, a path
// of dots for each class.
const singleMarks = 3000;

function marksOf(entries, classOf, titleOf, choose) {
  const group = svg("g", { class: "marks" });
  const size = entries.length > 600 ? 20 : 44;
  if (entries.length > singleMarks) {
    const dots = new Map();
    for (const entry of entries) {
      const name = classOf(entry);
      dots.set(name, `${dots.get(name) ?? ""}M${x(entry.longitude).toFixed(0)} ${y(entry.latitude).toFixed(0)}h0`);
    }
    for (const [name, d] of dots) {
      const path = svg("path", { d, class: `dots ${name}`, "stroke-width": size / 2 });
      path.style.stroke = `var(--${name})`;
      group.append(path);
    }
    return { group, size };
  }
  entries.forEach((entry, index) => {
    const at = `translate(${x(entry.longitude).toFixed(1)} ${y(entry.latitude).toFixed(1)})`;
    const attributes = { class: classOf(entry), transform: at, "data-index": index };
    const mark =
      entry.kind === "solar"
        ? svg("circle", { ...attributes, r: size / 2 })
        : svg("rect", { ...attributes, x: -size * 0.4, y: -size * 0.4, width: size * 0.8, height: size * 0.8 });
    mark.append(svg("title", {}, titleOf(entry)));
    group.append(mark);
  });
  group.addEventListener("click", (event) => {
    const index = event.target.closest("[data-index]")?.dataset.index;
    if (index !== undefined) {
      choose(entries[Number(index)]);
    }
  });
  return { group, size };
}

// The half-width in degrees of the detail around a solar eclipse's point:
// its ring at a third of it, and never less than 10 degrees across.
export const detailHalfWidth = (radius) => Math.max(5, 3 * radius);

// The map of entries: { drawing, detail, show(entry) }, show drawing where
// the chosen entry is seen (null: none); detail, for a solar eclipse, the
// land about its point and its ring, enlarged.
export function mapOf(entries, { classOf, titleOf, choose }) {
  const drawing = svg("svg", { viewBox: "-1800 -900 3600 1800", role: "img", class: "map" });
  drawing.append(svg("rect", { x: -1800, y: -900, width: 3600, height: 1800, class: "sea" }));
  const grid = svg("g", { class: "graticule" });
  for (let lon = -150; lon <= 150; lon += 30) {
    grid.append(svg("line", { x1: x(lon), x2: x(lon), y1: -900, y2: 900 }));
  }
  for (let lat = -60; lat <= 60; lat += 30) {
    grid.append(svg("line", { x1: -1800, x2: 1800, y1: y(lat), y2: y(lat), class: lat === 0 ? "equator" : "" }));
  }
  drawing.append(grid, svg("path", { d: land, class: "land" }));
  const seen = svg("g", { class: "seen" });
  const { group, size } = marksOf(entries, classOf, titleOf, choose);
  const chosenMark = svg("g", { class: "chosen" });
  drawing.append(seen, group, chosenMark);
  const detail = svg("svg", { role: "img", class: "map detail" });

  function show(entry) {
    seen.replaceChildren();
    chosenMark.replaceChildren();
    detail.replaceChildren();
    if (entry === null) {
      return;
    }
    const { latitude, longitude } = entry;
    const at = { cx: x(longitude).toFixed(1), cy: y(latitude).toFixed(1) };
    if (entry.kind === "lunar") {
      seen.append(svg("path", { d: pathOf(hemisphere(latitude, longitude)), class: "hemisphere" }));
    } else {
      const radius = uncertaintyOf(entry).degrees;
      const ring = pathOf(cap(latitude, longitude, radius));
      seen.append(svg("path", { d: ring, class: "uncertainty" }));
      const half = x(detailHalfWidth(radius));
      detail.setAttribute("viewBox", `${at.cx - half} ${at.cy - half} ${2 * half} ${2 * half}`);
      detail.append(
        svg("rect", { x: -1800, y: -900, width: 3600, height: 1800, class: "sea" }),
        svg("path", { d: land, class: "land" }),
        svg("path", { d: ring, class: "uncertainty" }),
        svg("circle", { ...at, r: half / 40, class: classOf(entry) }),
      );
    }
    chosenMark.append(svg("circle", { ...at, r: size * 0.9, class: "ring" }));
  }
  return { drawing, detail, show };
}
