// The canon page: a span and a type of eclipse from the form or the address
// (?first=2024&last=2030&type=total), the canon computed here by the module,
// a picture, a table, and the span's files to download. Without a span, the
// next eclipses from today.
import {
  canon,
  canonFirstYear,
  canonLastYear,
  line,
  lunarHeaderLine,
  nextLunarEclipse,
  nextSolarEclipse,
  solarHeaderLine,
} from "./vantaris.js";

import { centralGamma, detailHalfWidth, mapOf, placeOf, uncertaintyOf } from "./map.js";
import { svg } from "./svg.js";

const form = document.querySelector("#span");
const status = document.querySelector("#status");
const refusal = document.querySelector("#refusal");
const downloads = document.querySelector("#downloads");
const picture = document.querySelector("#picture");
const map = document.querySelector("#map");
const table = document.querySelector("#eclipses");
const more = document.querySelector("#more");

// Rows put in the table at first; the rest on asking.
const firstRows = 1000;
// Eclipses shown from today.
const nextCount = 12;

// ---- Types ------------------------------------------------------------------

const solarTypes = {
  T: "total",
  A: "annular",
  H: "hybrid",
  t: "total, not central",
  a: "annular, not central",
  p: "partial",
};
const lunarTypes = { T: "total", P: "partial", N: "penumbral" };

// The class of an eclipse: what the picture colours and the filter asks for.
function classOf(entry) {
  if (entry.kind === "solar") {
    return {
      T: "solar-total",
      t: "solar-total",
      A: "solar-annular",
      a: "solar-annular",
      H: "solar-hybrid",
      p: "solar-partial",
    }[entry.type];
  }
  return { T: "lunar-total", P: "lunar-partial", N: "lunar-penumbral" }[entry.type];
}

const classes = {
  "solar-total": "solar total",
  "solar-annular": "solar annular",
  "solar-hybrid": "solar hybrid",
  "solar-partial": "solar partial",
  "lunar-total": "lunar total",
  "lunar-partial": "lunar partial",
  "lunar-penumbral": "lunar penumbral",
};

// The choices of the form's type, each the classes it shows.
const filters = {
  all: Object.keys(classes),
  solar: ["solar-total", "solar-annular", "solar-hybrid", "solar-partial"],
  lunar: ["lunar-total", "lunar-partial", "lunar-penumbral"],
  total: ["solar-total", "lunar-total"],
  annular: ["solar-annular"],
  hybrid: ["solar-hybrid"],
  partial: ["solar-partial", "lunar-partial"],
  penumbral: ["lunar-penumbral"],
};

// ---- Time -------------------------------------------------------------------

const jdOfUnixEpoch = 2440587.5;
function jdNow() {
  return Date.now() / 86400000 + jdOfUnixEpoch;
}

const pad = (value, width) => String(value).padStart(width, "0");
function dateOf(entry) {
  const year = entry.year < 0 ? `-${pad(-entry.year, 4)}` : pad(entry.year, 4);
  return `${year}-${pad(entry.month, 2)}-${pad(entry.day, 2)}`;
}
const timeOf = (entry) => `${pad(entry.hour, 2)}:${pad(entry.minute, 2)}.${entry.tenth}`;

// Both canons in the order of time: the syzygies' order, by lunation.
function inTimeOrder({ solar, lunar }) {
  const all = [];
  let s = 0;
  let l = 0;
  while (s < solar.length || l < lunar.length) {
    all.push(
      l >= lunar.length || (s < solar.length && solar[s].lunation < lunar[l].lunation)
        ? solar[s++]
        : lunar[l++],
    );
  }
  return all;
}

// ---- The question -----------------------------------------------------------

// A year from the address or the form: a number when it is one, else the
// text, for the module to refuse; null when empty.
function yearOf(text) {
  if (text === null || text.trim() === "") {
    return null;
  }
  const number = Number(text);
  return Number.isFinite(number) ? number : text;
}

function questionOf(params) {
  let first = yearOf(params.get("first"));
  let last = yearOf(params.get("last"));
  first ??= last;
  last ??= first;
  return { first, last, type: params.get("type") ?? "all" };
}

// ---- Drawing ------------------------------------------------------------------

const width = 900;
const height = 300;
const margin = { left: 48, right: 12, top: 30, bottom: 34 };
const plotWidth = width - margin.left - margin.right;
const plotHeight = height - margin.top - margin.bottom;

// Round steps for an axis over a range.
function ticks(low, high, count) {
  const raw = (high - low) / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
  const values = [];
  for (let value = Math.ceil(low / step) * step; value <= high; value += step) {
    values.push(Math.round(value / step) * step);
  }
  return values;
}

function axes(drawing, xTicks, x, yTicks, y, xLabel, yLabel) {
  const group = svg("g", { class: "axes" });
  for (const value of yTicks) {
    group.append(
      svg("line", { x1: margin.left, x2: width - margin.right, y1: y(value), y2: y(value), class: "grid" }),
    );
    group.append(svg("text", { x: margin.left - 6, y: y(value) + 4, "text-anchor": "end" }, String(value)));
  }
  for (const value of xTicks) {
    group.append(
      svg("text", { x: x(value), y: height - margin.bottom + 16, "text-anchor": "middle" }, String(value)),
    );
  }
  group.append(
    svg("text", { x: margin.left + plotWidth / 2, y: height - 4, "text-anchor": "middle" }, xLabel),
  );
  group.append(
    svg(
      "text",
      {
        x: 12,
        y: margin.top + plotHeight / 2,
        "text-anchor": "middle",
        transform: `rotate(-90 12 ${margin.top + plotHeight / 2})`,
      },
      yLabel,
    ),
  );
  drawing.append(group);
}

function legend(drawing, shown) {
  const group = svg("g", { class: "legend" });
  let at = margin.left + 8;
  for (const name of shown) {
    group.append(svg("rect", { x: at, y: 6, width: 10, height: 10, class: name }));
    group.append(svg("text", { x: at + 14, y: 15 }, classes[name]));
    at += 22 + classes[name].length * 6.2;
  }
  drawing.append(group);
}

// The year of an entry, with the fraction of it.
const yearsOf = (entry) => 2000 + (entry.jdUt - 2451544.5) / 365.25;

// gamma against time, a mark for each eclipse: a few thousand at most.
function gammaPicture(entries, shown) {
  const drawing = svg("svg", { viewBox: `0 0 ${width} ${height}`, role: "img" });
  const low = yearsOf(entries[0]);
  const high = Math.max(yearsOf(entries[entries.length - 1]), low + 0.1);
  const x = (years) => margin.left + ((years - low) / (high - low)) * plotWidth;
  const y = (gamma) => margin.top + ((1.65 - gamma) / 3.3) * plotHeight;
  axes(drawing, ticks(low, high, 8), x, [-1.5, -1, -0.5, 0, 0.5, 1, 1.5], y, "year", "γ (Earth radii)");
  const marks = svg("g", { class: "marks" });
  const radius = entries.length > 600 ? 2 : 4;
  for (const entry of entries) {
    const attributes = { class: classOf(entry) };
    const title = svg(
      "title",
      {},
      `${dateOf(entry)} ${entry.kind} ${classes[classOf(entry)]}, γ ${entry.gamma.toFixed(3)}`,
    );
    let mark;
    if (entry.kind === "solar") {
      mark = svg("circle", { ...attributes, cx: x(yearsOf(entry)), cy: y(entry.gamma), r: radius });
    } else {
      const size = radius * 1.6;
      mark = svg("rect", {
        ...attributes,
        x: x(yearsOf(entry)) - size / 2,
        y: y(entry.gamma) - size / 2,
        width: size,
        height: size,
      });
    }
    mark.append(title);
    marks.append(mark);
  }
  drawing.append(marks);
  legend(drawing, shown);
  return {
    drawing,
    caption:
      "γ, the shadow's least distance from the centre of the Earth (solar, ●) or of " +
      "the Moon from the axis of the Earth's shadow (lunar, ■), against time: near 0 a central eclipse, " +
      "beyond about ±1 a partial or penumbral one.",
  };
}

// How many eclipses of each class in each stretch of years: for long spans.
function countsPicture(entries, shown) {
  const drawing = svg("svg", { viewBox: `0 0 ${width} ${height}`, role: "img" });
  const first = entries[0].year;
  const years = entries[entries.length - 1].year - first + 1;
  const binYears = [1, 2, 5, 10, 20, 50, 100, 200, 500].find((b) => years / b <= 80) ?? 1000;
  const start = Math.floor(first / binYears) * binYears;
  const bins = Math.floor((entries[entries.length - 1].year - start) / binYears) + 1;
  const counts = Array.from({ length: bins }, () => Object.fromEntries(shown.map((c) => [c, 0])));
  for (const entry of entries) {
    counts[Math.floor((entry.year - start) / binYears)][classOf(entry)]++;
  }
  const most = Math.max(1, ...counts.map((bin) => shown.reduce((sum, c) => sum + bin[c], 0)));
  const x = (year) => margin.left + ((year - start) / (bins * binYears)) * plotWidth;
  const y = (count) => margin.top + plotHeight - (count / (most * 1.1)) * plotHeight;
  axes(
    drawing,
    ticks(start, start + bins * binYears, 8),
    x,
    ticks(0, most * 1.1, 5),
    y,
    "year",
    `eclipses in ${binYears} years`,
  );
  const bars = svg("g", { class: "marks" });
  counts.forEach((bin, b) => {
    let below = 0;
    for (const name of shown) {
      if (bin[name] > 0) {
        const x0 = x(start + b * binYears);
        const bar = svg("rect", {
          class: name,
          x: x0 + 0.5,
          width: Math.max(1, x(start + (b + 1) * binYears) - x0 - 1),
          y: y(below + bin[name]),
          height: y(below) - y(below + bin[name]),
        });
        bar.append(
          svg(
            "title",
            {},
            `${start + b * binYears} to ${start + (b + 1) * binYears - 1}: ` +
              `${bin[name]} ${classes[name]}`,
          ),
        );
        bars.append(bar);
        below += bin[name];
      }
    }
  });
  drawing.append(bars);
  legend(drawing, shown);
  return { drawing, caption: `The eclipses of each ${binYears} years, by type.` };
}

function showPicture(entries, shown) {
  if (entries.length === 0) {
    picture.hidden = true;
    return;
  }
  const { drawing, caption } =
    entries.length <= 3000 ? gammaPicture(entries, shown) : countsPicture(entries, shown);
  picture.querySelector(".drawing").replaceChildren(drawing);
  picture.querySelector("figcaption").textContent = caption;
  picture.hidden = false;
}

// ---- The map --------------------------------------------------------------------

const eras = (era) => `${era.first < 0 ? "−" : ""}${Math.abs(era.first)}–${era.last}`;
const kinds = {
  central: `central solar eclipses (γ within ±${centralGamma})`,
  limb: "solar eclipses near the limb and partial ones",
};

// What the map says of the chosen eclipse.
function chosenText(entry) {
  const what = `${dateOf(entry)} ${entry.kind} eclipse (${nameOf(entry)})`;
  const place = placeOf(entry.latitude, entry.longitude);
  if (entry.kind === "lunar") {
    return (
      `${what}: the Moon in the zenith at ${place} at greatest eclipse, ${timeOf(entry)} UT; ` +
      "shaded, the half of the Earth that has the Moon above its horizon then."
    );
  }
  const { degrees, era, kind } = uncertaintyOf(entry);
  return (
    `${what}: greatest eclipse at ${place}, ${timeOf(entry)} UT; the ring, ${degrees}° around it, ` +
    `holds 95 % of the canon's points of ${kinds[kind]} of ${eras(era)} (docs/accuracy.md). ` +
    `In the square, ${2 * detailHalfWidth(degrees)}° of the map about it, enlarged.`
  );
}

// The map's way to show a chosen eclipse, and the row of each entry shown.
let showOnMap = () => {};
const rows = new WeakMap();
let chosenRow = null;

function choose(entry) {
  showOnMap(entry);
  map.querySelector(".detail").hidden = entry?.kind !== "solar";
  map.querySelector(".chosen-text").textContent = entry === null ? "" : chosenText(entry);
  chosenRow?.classList.remove("chosen");
  chosenRow = entry === null ? null : (rows.get(entry) ?? null);
  chosenRow?.classList.add("chosen");
}

function showMap(entries) {
  if (entries.length === 0) {
    map.hidden = true;
    return;
  }
  const titleOf = (entry) =>
    `${dateOf(entry)} ${entry.kind} ${classes[classOf(entry)]}, ${placeOf(entry.latitude, entry.longitude)}`;
  const drawn = mapOf(entries, { classOf, titleOf, choose });
  map.querySelector(".drawing").replaceChildren(drawn.drawing);
  map.querySelector(".detail").replaceChildren(drawn.detail);
  showOnMap = drawn.show;
  map.hidden = false;
  choose(entries[0]);
}

// ---- The table ------------------------------------------------------------------

// A lunar eclipse's partial phase and totality, whole minutes.
function durations(entry) {
  const minutes = (semiduration) => String(Math.round(2 * semiduration));
  return entry.hasTotalPhase
    ? `${minutes(entry.partialSemiduration)} / ${minutes(entry.totalSemiduration)}`
    : entry.hasPartialPhase
      ? minutes(entry.partialSemiduration)
      : "";
}

// The name of an eclipse's type.
const nameOf = (entry) => (entry.kind === "lunar" ? lunarTypes : solarTypes)[entry.type];

function rowOf(entry) {
  const row = document.createElement("tr");
  row.className = classOf(entry);
  const lunar = entry.kind === "lunar";
  const cells = [
    dateOf(entry),
    timeOf(entry),
    entry.kind,
    nameOf(entry),
    entry.gamma.toFixed(3),
    lunar ? entry.umbralMagnitude.toFixed(3) : entry.type === "p" ? entry.magnitude.toFixed(3) : "",
    lunar ? durations(entry) : "",
    entry.deltaT.toFixed(1),
    entry.lunation.toFixed(1),
    String(entry.saros),
    placeOf(entry.latitude, entry.longitude),
  ];
  for (const text of cells) {
    const cell = document.createElement("td");
    cell.textContent = text;
    row.append(cell);
  }
  row.title = line(entry);
  row.tabIndex = 0;
  row.addEventListener("click", () => choose(entry));
  row.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      choose(entry);
    }
  });
  rows.set(entry, row);
  return row;
}

function showTable(entries) {
  const body = table.querySelector("tbody");
  body.replaceChildren(...entries.slice(0, firstRows).map(rowOf));
  table.hidden = entries.length === 0;
  more.hidden = entries.length <= firstRows;
  more.querySelector("button").textContent = `Show all ${entries.length.toLocaleString("en")} rows`;
  more.querySelector("button").onclick = () => {
    body.append(...entries.slice(firstRows).map(rowOf));
    more.hidden = true;
  };
}

// ---- Downloads ------------------------------------------------------------------

// The files of the span: the program's two (CR LF, header lines when
// asked), and CSV, one column per field.
function canonFile(header, entries, withHeader) {
  const lines = entries.map(line);
  return (withHeader ? [header, ...lines] : lines).map((text) => `${text}\r\n`).join("");
}

function csvFile(entries) {
  if (entries.length === 0) {
    return "";
  }
  const names = Object.keys(entries[0]);
  return [names.join(","), ...entries.map((e) => names.map((n) => String(e[n])).join(","))]
    .map((text) => `${text}\r\n`)
    .join("");
}

function offerDownloads(both) {
  const makers = {
    "eclsolar.txt": () => canonFile(solarHeaderLine, both.solar, document.querySelector("#headers").checked),
    "ecllunar.txt": () => canonFile(lunarHeaderLine, both.lunar, document.querySelector("#headers").checked),
    "eclsolar.csv": () => csvFile(both.solar),
    "ecllunar.csv": () => csvFile(both.lunar),
  };
  for (const link of downloads.querySelectorAll("a[data-file]")) {
    const name = link.dataset.file;
    link.download = name;
    link.onclick = () => {
      if (link.href.startsWith("blob:")) {
        URL.revokeObjectURL(link.href);
      }
      link.href = URL.createObjectURL(
        new Blob([makers[name]()], { type: name.endsWith(".csv") ? "text/csv" : "text/plain" }),
      );
    };
  }
  downloads.hidden = false;
}

// ---- The page -------------------------------------------------------------------

const count = (n, what) => `${n.toLocaleString("en")} ${what}${n === 1 ? "" : "s"}`;

function refuse(message) {
  refusal.textContent = message;
  refusal.hidden = false;
  status.textContent = "";
  for (const element of [downloads, map, picture, table, more]) {
    element.hidden = true;
  }
}

// The next eclipses from now of the classes shown, by the library's
// searches: the solar and the lunar ones stepped through side by side, the
// earlier taken each time. The files to download are those of the years from
// this one to the last eclipse's.
function nextFromToday(shown) {
  const start = performance.now();
  let solar = shown.some((c) => c.startsWith("solar")) ? nextSolarEclipse(jdNow()) : null;
  let lunar = shown.some((c) => c.startsWith("lunar")) ? nextLunarEclipse(jdNow()) : null;
  const entries = [];
  while (entries.length < nextCount && (solar !== null || lunar !== null)) {
    const isSolar = lunar === null || (solar !== null && solar.jdUt < lunar.jdUt);
    const entry = isSolar ? solar : lunar;
    if (shown.includes(classOf(entry))) {
      entries.push(entry);
    }
    if (isSolar) {
      solar = nextSolarEclipse(entry.jdUt);
    } else {
      lunar = nextLunarEclipse(entry.jdUt);
    }
  }
  const took = performance.now() - start;
  const first = new Date().getUTCFullYear();
  const last = Math.max(first, entries.at(-1)?.year ?? first);
  return { both: canon(first, last), entries, first, last, took };
}

function show(params) {
  refusal.hidden = true;
  const question = questionOf(params);
  form.elements.first.value = question.first ?? "";
  form.elements.last.value = question.last ?? "";
  form.elements.type.value = question.type;
  const shown = filters[question.type];
  if (shown === undefined) {
    refuse(`vantaris: type ${question.type} is not one of ${Object.keys(filters).join(", ")}`);
    return;
  }
  let result;
  try {
    if (question.first === null) {
      result = nextFromToday(shown);
    } else {
      const start = performance.now();
      const both = canon(question.first, question.last);
      const took = performance.now() - start;
      result = {
        both,
        entries: inTimeOrder(both).filter((e) => shown.includes(classOf(e))),
        took,
        first: question.first,
        last: question.last,
      };
    }
  } catch (error) {
    refuse(error.message);
    return;
  }
  const { both, entries, took, first, last } = result;
  const eclipses = count(both.solar.length + both.lunar.length, "eclipse");
  const computed = `${first} to ${last}: ${eclipses} computed in ${took.toFixed(1)} ms`;
  const kind = question.type === "all" ? "eclipse" : `${question.type} eclipse`;
  if (question.first === null) {
    const today = new Date().toISOString().slice(0, 10);
    status.textContent =
      `The next ${count(entries.length, kind)} from today, ${today}, found in ${took.toFixed(1)} ms; ` +
      `the files are those of ${first} to ${last}.`;
  } else {
    status.textContent =
      question.type === "all" ? `${computed}.` : `${computed}; ${count(entries.length, kind)}.`;
  }
  offerDownloads(both);
  showPicture(entries, shown);
  showTable(entries);
  showMap(entries);
}

form.addEventListener("submit", (event) => {
  event.preventDefault();
  const params = new URLSearchParams();
  for (const name of ["first", "last"]) {
    if (form.elements[name].value.trim() !== "") {
      params.set(name, form.elements[name].value.trim());
    }
  }
  if (form.elements.type.value !== "all") {
    params.set("type", form.elements.type.value);
  }
  history.pushState(null, "", `?${params}`);
  show(params);
});
document.querySelector("#today").addEventListener("click", () => {
  const params = new URLSearchParams(
    form.elements.type.value === "all" ? "" : `type=${form.elements.type.value}`,
  );
  history.pushState(null, "", `?${params}`);
  show(params);
});
window.addEventListener("popstate", () => show(new URLSearchParams(location.search)));

for (const name of ["first", "last"]) {
  form.elements[name].title = `${canonFirstYear} to ${canonLastYear}`;
}
show(new URLSearchParams(location.search));
document.body.dataset.state = "ready";
