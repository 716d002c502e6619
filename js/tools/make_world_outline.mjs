// Makes page/world_outline.js, the land of the page's map, from Natural
// Earth's 1:110m land (public domain) as the npm package world-atlas gives it
// (land-110m.json, TopoJSON in degrees). Run once, by hand, when the outline
// is to change; the build and the page use the committed file and need no
// package and no network.
//
//   node tools/make_world_outline.mjs    (npm installs world-atlas into a scratch folder)
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const version = "2.0.2";
const js = dirname(dirname(fileURLToPath(import.meta.url)));
const output = join(js, "page", "world_outline.js");

function installedAtlas() {
  const scratch = mkdtempSync(join(tmpdir(), "vantaris-world-atlas-"));
  try {
    execFileSync("npm", ["install", "--silent", "--no-save", "--prefix", scratch, `world-atlas@${version}`], {
      stdio: "inherit",
    });
    const folder = join(scratch, "node_modules", "world-atlas");
    return {
      topology: JSON.parse(readFileSync(join(folder, "land-110m.json"), "utf8")),
      licence: readFileSync(join(folder, "LICENSE"), "utf8").split("\n")[0].trim(),
    };
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

// The rings of the land, [longitude, latitude] in degrees, each closed.
function rings(topology) {
  const [sx, sy] = topology.transform.scale;
  const [tx, ty] = topology.transform.translate;
  const arcs = topology.arcs.map((arc) => {
    let x = 0;
    let y = 0;
    return arc.map(([dx, dy]) => {
      x += dx;
      y += dy;
      return [x * sx + tx, y * sy + ty];
    });
  });
  const arcOf = (i) => (i >= 0 ? arcs[i] : arcs[~i].slice().reverse());
  const all = [];
  for (const geometry of topology.objects.land.geometries) {
    const polygons = geometry.type === "Polygon" ? [geometry.arcs] : geometry.arcs;
    for (const polygon of polygons) {
      for (const ring of polygon) {
        const points = [];
        for (const i of ring) {
          const arc = arcOf(i);
          points.push(...(points.length === 0 ? arc : arc.slice(1)));
        }
        all.push(points);
      }
    }
  }
  return all;
}

// A ring as polygons of the plane of longitude and latitude, -180..180: its
// longitudes made continuous across the antimeridian; a ring around a pole
// closed along the pole's edge of the map; a ring that reaches past
// +-180 given once more on the other side, for the map's edge to cut.
function planeRings(ring) {
  let start = 0;
  for (let k = 1; k < ring.length; k++) {
    if (Math.abs(ring[k][0] - ring[k - 1][0]) > 180) {
      start = k;
      break;
    }
  }
  const turned = [...ring.slice(start, -1), ...ring.slice(0, start), ring[start]];
  const points = [[...turned[0]]];
  for (let k = 1; k < turned.length; k++) {
    let longitude = turned[k][0];
    const previous = points[k - 1][0];
    while (longitude - previous > 180) longitude -= 360;
    while (longitude - previous < -180) longitude += 360;
    points.push([longitude, turned[k][1]]);
  }
  const turns = Math.round((points.at(-1)[0] - points[0][0]) / 360);
  if (turns !== 0) {
    const pole = points.reduce((sum, p) => sum + p[1], 0) < 0 ? -90 : 90;
    points.push([points.at(-1)[0], pole], [points[0][0], pole]);
  }
  const low = Math.min(...points.map((p) => p[0]));
  const high = Math.max(...points.map((p) => p[0]));
  const copies = [points];
  if (low < -180) copies.push(points.map(([x, y]) => [x + 360, y]));
  if (high > 180) copies.push(points.map(([x, y]) => [x - 360, y]));
  return copies;
}

// An SVG path of the rings in tenths of a degree, x east and y south:
// relative moves, a point that rounds onto the one before left out.
function pathOf(polygons) {
  let path = "";
  for (const polygon of polygons) {
    const at = polygon.map(([x, y]) => [Math.round(x * 10), Math.round(-y * 10)]);
    let [x, y] = at[0];
    const steps = [];
    for (const [px, py] of at.slice(1)) {
      if (px !== x || py !== y) {
        steps.push(px - x, py - y);
        [x, y] = [px, py];
      }
    }
    if (steps.length >= 4) {
      path += `M${at[0][0]} ${at[0][1]}l${steps.join(" ").replaceAll(" -", "-")}z`;
    }
  }
  return path;
}

// The path in lines of about 100 characters, broken where a blank or a
// move was.
function wrapped(path) {
  const lines = [];
  let line = "";
  for (const piece of path.split(/(?=[ M-])/)) {
    if (line.length + piece.length > 100) {
      lines.push(line);
      line = piece.trimStart();
    } else {
      line += piece;
    }
  }
  return [...lines, line].join("\n");
}

const { topology, licence } = installedAtlas();
const land = pathOf(rings(topology).flatMap(planeRings));
const header = [
  "// The land of the page's map: Natural Earth's 1:110m land (public domain), from",
  `// land-110m.json of the npm package world-atlas ${version} (${licence}, ISC`,
  "// licence). Made by tools/make_world_outline.mjs; not edited by hand.",
  "//",
  "// An SVG path in tenths of a degree: x 10 times the longitude (east",
  "// positive), y -10 times the latitude; the map shows -1800..1800 by -900..900.",
];
writeFileSync(output, `${header.join("\n")}\nexport const land = \`\n${wrapped(land)}\`;\n`);
console.log(`make_world_outline: ${output}, ${land.length} characters of path`);
