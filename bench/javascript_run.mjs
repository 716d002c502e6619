// The npm package against the program over the full span, -2000 to +4000,
// side by side in one run: a console run of the program as a process (the
// answers from a file, the output to /dev/null, the canon files made new in
// a temporary directory), the canons through the package in this Node.js
// process, and the same in Debian's headless Chromium, in a page served from
// js/site. The measures take turns, repetition by repetition; the medians are
// printed as a Markdown table with each against the console run. Then the
// compute time the page itself shows for the full span, on its first load.
//
//   node --experimental-websocket bench/javascript_run.mjs [--program build/bench/vantaris] [--repetitions 31]
//
// After npm run build in js/; pinned to one core for steady figures (taskset -c 0).
import { spawnSync } from "node:child_process";
import { accessSync, constants, mkdtempSync, openSync, closeSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";

import { launch, serve } from "../tools/javascript/chromium.mjs";
import * as vantaris from "../js/lib/vantaris.js";

const { values: options } = parseArgs({
  options: {
    program: { type: "string", default: "build/bench/vantaris" },
    repetitions: { type: "string", default: "31" },
  },
});
const program = resolve(options.program);
const repetitions = Number(options.repetitions);
try {
  accessSync(program, constants.X_OK);
} catch {
  console.error(`no program at ${program}: build it (cmake --workflow --preset bench)`);
  process.exit(2);
}
const first = vantaris.canonFirstYear;
const last = vantaris.canonLastYear;

const directory = mkdtempSync(join(tmpdir(), "vantaris-bench-"));
writeFileSync(join(directory, "answers"), `${first}\n${last}\ny\n`);
function consoleRun() {
  for (const name of ["eclsolar.txt", "ecllunar.txt"]) {
    rmSync(join(directory, name), { force: true });
  }
  const answers = openSync(join(directory, "answers"), "r");
  const start = performance.now();
  const { status } = spawnSync(program, { stdio: [answers, "ignore", "inherit"], cwd: directory });
  const took = performance.now() - start;
  closeSync(answers);
  if (status !== 0) {
    throw new Error(`${program} ended with status ${status}`);
  }
  return took;
}

// Measures, each run in Node.js and, as its source, in the page.
const measures = {
  "`solarCanon`, then `lunarCanon`": (v) => [
    v.solarCanon(v.canonFirstYear, v.canonLastYear),
    v.lunarCanon(v.canonFirstYear, v.canonLastYear),
  ],
  "both canons, one pass (`canon`)": (v) => v.canon(v.canonFirstYear, v.canonLastYear),
  "`canon`, then every entry's `line`": (v) => {
    const both = v.canon(v.canonFirstYear, v.canonLastYear);
    return [...both.solar, ...both.lunar].map(v.line);
  },
};
function timed(run) {
  const start = performance.now();
  run(vantaris);
  return performance.now() - start;
}

const server = await serve(resolve("js/site"));
const chromium = await launch();
const { page } = chromium;
await page.send("Page.navigate", { url: `${server.origin}/index.html?first=2024&last=2024` });
await page.until(`document.body?.dataset.state === "ready"`, "ready");
await page.evaluate(`(async () => {
  window.vantarisModule = await import("./vantaris.js");
  window.vantarisMeasures = [${Object.values(measures).map(String).join(", ")}];
})()`);
// One repetition of every measure in the page: their times.
const inPage = `(() => window.vantarisMeasures.map((run) => {
  const start = performance.now(); run(window.vantarisModule); return performance.now() - start; }))()`;

const consoleName = "console run: the program as a process, the files made new";
const times = { [consoleName]: [] };
for (const name of Object.keys(measures)) {
  times[`Node.js ${process.versions.node}: ${name}`] = [];
}
const chromiumVersion = (await page.send("Browser.getVersion").catch(() => ({ product: "Chromium" })))
  .product;
for (const name of Object.keys(measures)) {
  times[`${chromiumVersion.replace("/", " ")}: ${name}`] = [];
}
const names = Object.keys(times);
for (let repetition = -1; repetition < repetitions; repetition++) {
  // the first is a warm-up
  const took = [consoleRun(), ...Object.values(measures).map(timed), ...(await page.evaluate(inPage))];
  if (repetition >= 0) {
    took.forEach((t, i) => times[names[i]].push(t));
  }
}

// The page's own figure, on a first load of the full span.
await page.send("Page.navigate", { url: `${server.origin}/index.html?first=${first}&last=${last}` });
await page.until(
  `document.body?.dataset.state === "ready" && location.search.includes("first=")`,
  "the full span",
);
const shown = await page.evaluate(`document.querySelector("#status").textContent`);
await chromium.close();
server.close();
rmSync(directory, { recursive: true, force: true });

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const medians = Object.fromEntries(names.map((name) => [name, median(times[name])]));
console.log(
  `vantaris ${(await import("../js/package.json", { with: { type: "json" } })).default.version}, ` +
    `${repetitions} repetitions, medians`,
);
console.log();
console.log("| Measure | Full span −2000..4000 | against the console run |");
console.log("|---|---|---|");
for (const name of names) {
  console.log(
    `| ${name} | ${medians[name].toFixed(1)} ms | ${(medians[name] / medians[consoleName]).toFixed(2)} |`,
  );
}
console.log();
console.log(`The page, first load of the full span: "${shown}"`);
