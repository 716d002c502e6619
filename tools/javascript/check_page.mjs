// The page in js/site (npm run build) opened in headless Chromium, served on
// localhost, and checked against the package computed here in Node.js: the
// table of 2024..2030, its map, the full span's files in the page against the
// frozen digests, a filter, the downloads byte for byte, a refused span with
// the library's message, the next eclipses from today; no console error, no
// exception, nothing fetched from beyond the page's origin.
//
//   node --experimental-websocket tools/javascript/check_page.mjs SITE [--screenshot FILE.png]
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

import { launch, serve } from "./chromium.mjs";

const [siteArgument, option, screenshot] = process.argv.slice(2);
if (!siteArgument || (option !== undefined && (option !== "--screenshot" || !screenshot))) {
  console.error("usage: check_page.mjs SITE [--screenshot FILE.png]");
  process.exit(2);
}
const site = resolve(siteArgument);
const vantaris = await import(pathToFileURL(`${site}/vantaris.js`));

// What the table must hold: the date and kind of each eclipse, in the order of time.
function expectedRows(both, keep) {
  const all = [...both.solar, ...both.lunar].filter(keep).sort((a, b) => a.lunation - b.lunation);
  const pad = (n, w) => String(n).padStart(w, "0");
  return all.map((e) => `${pad(e.year, 4)}-${pad(e.month, 2)}-${pad(e.day, 2)} ${e.kind}`);
}
const tableRows = `[...document.querySelectorAll("#eclipses tbody tr")]
  .map((row) => row.cells[0].textContent + " " + row.cells[2].textContent)`;
const fileOf = (header, entries, withHeader) =>
  (withHeader ? [header, ...entries.map(vantaris.line)] : entries.map(vantaris.line))
    .map((l) => `${l}\r\n`)
    .join("");

const server = await serve(site);
const chromium = await launch();
const { page } = chromium;
const problems = [];
page.on("Runtime.exceptionThrown", ({ exceptionDetails }) =>
  problems.push(`exception: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`),
);
page.on("Runtime.consoleAPICalled", ({ type, args }) => {
  if (type === "error" || type === "warning" || type === "assert") {
    problems.push(`console.${type}: ${args.map((a) => a.value ?? a.description).join(" ")}`);
  }
});
page.on("Log.entryAdded", ({ entry }) => {
  if (entry.level === "error" || entry.level === "warning") {
    problems.push(`${entry.level}: ${entry.text} ${entry.url ?? ""}`);
  }
});
page.on("Network.requestWillBeSent", ({ request }) => {
  if (!request.url.startsWith(`${server.origin}/`) && !/^(data|blob):/.test(request.url)) {
    problems.push(`fetched from beyond the page's origin: ${request.url}`);
  }
});
for (const domain of ["Runtime", "Log", "Network", "Page"]) {
  await page.send(`${domain}.enable`);
}

async function open(query) {
  await page.send("Page.navigate", { url: `${server.origin}/index.html${query}` });
  await page.until(
    `document.body?.dataset.state === "ready" && location.search === ${JSON.stringify(query)}`,
    `ready for ${query}`,
  );
}

const checks = {
  async "the table of 2024..2030"() {
    await open("?first=2024&last=2030");
    assert.deepEqual(
      await page.evaluate(tableRows),
      expectedRows(vantaris.canon(2024, 2030), () => true),
    );
    assert.match(
      await page.evaluate(`document.querySelector("#status").textContent`),
      /^2024 to 2030: \d+ eclipses computed in \d+\.\d ms\.$/,
    );
    assert.ok((await page.evaluate(`document.querySelectorAll("#picture svg .marks > *").length`)) > 0);
  },
  async "the map of 2024..2030, and an eclipse chosen on it and in the table"() {
    const both = vantaris.canon(2024, 2030);
    const at = (e) => `translate(${(e.longitude * 10).toFixed(1)} ${(-e.latitude * 10).toFixed(1)})`;
    assert.deepEqual(
      (await page.evaluate(`[...document.querySelectorAll("#map svg.map:not(.detail) .marks > *")]
        .map((mark) => mark.getAttribute("transform"))`)).sort(),
      [...both.solar, ...both.lunar].map(at).sort(),
    );
    assert.ok((await page.evaluate(`document.querySelector("#map .land").getAttribute("d").length`)) > 10000);
    const chosen = `({
      text: document.querySelector("#map .chosen-text").textContent,
      row: document.querySelector("#eclipses tr.chosen").cells[0].textContent,
      seen: [...document.querySelectorAll("#map .seen > *, #map .detail > svg > .uncertainty")]
        .map((shape) => shape.getAttribute("class")),
    })`;
    await page.evaluate(`[...document.querySelectorAll("#eclipses tbody tr")]
      .find((row) => row.cells[0].textContent === "2024-04-08").click()`);
    const solar = await page.evaluate(chosen);
    assert.match(solar.text,
      /^2024-04-08 solar eclipse \(total\): greatest eclipse at 25\.4° N, 104\.8° W,.* 1\.22° /);
    assert.deepEqual([solar.row, solar.seen], ["2024-04-08", ["uncertainty", "uncertainty"]]);
    const index = [...both.solar, ...both.lunar].sort((a, b) => a.lunation - b.lunation)
      .findIndex((e) => e.year === 2025 && e.month === 3 && e.day === 14);
    await page.evaluate(`document.querySelector('#map .marks > [data-index="${index}"]')
      .dispatchEvent(new MouseEvent("click", { bubbles: true }))`);
    const lunar = await page.evaluate(chosen);
    assert.match(lunar.text,
      /^2025-03-14 lunar eclipse \(total\): the Moon in the zenith at 2\.7° N, 102\.8° W/);
    assert.deepEqual([lunar.row, lunar.seen], ["2025-03-14", ["hemisphere"]]);
  },
  async "the full span in the page gives the frozen canon files"() {
    const frozen = readFileSync(new URL("../../tests/data/frozen_canon.sha256", import.meta.url), "ascii");
    const digests = await page.evaluate(`(async () => {
      const v = await import("./vantaris.js");
      const both = v.canon(v.canonFirstYear, v.canonLastYear);
      const file = (header, entries) => [header, ...entries.map(v.line)].map((l) => l + "\\r\\n").join("");
      const hex = async (text) => [...new Uint8Array(await crypto.subtle.digest("SHA-256",
        new TextEncoder().encode(text)))].map((b) => b.toString(16).padStart(2, "0")).join("");
      return [await hex(file(v.solarHeaderLine, both.solar)) + "  eclsolar.txt",
        await hex(file(v.lunarHeaderLine, both.lunar)) + "  ecllunar.txt"];
    })()`);
    assert.deepEqual(digests, frozen.trim().split("\n"));
  },
  async "a filter: the total eclipses"() {
    await page.evaluate(`(() => { const form = document.querySelector("#span");
      form.elements.type.value = "total"; form.requestSubmit(); })()`);
    await page.until(`location.search === "?first=2024&last=2030&type=total"`, "the filter in its address");
    const total = (e) => (e.kind === "solar" ? "Tt".includes(e.type) : e.hasTotalPhase);
    assert.deepEqual(await page.evaluate(tableRows), expectedRows(vantaris.canon(2024, 2030), total));
  },
  async "the downloads, as the program writes its files and as CSV"() {
    await open("?first=2024&last=2030");
    const both = vantaris.canon(2024, 2030);
    const download = (name) => `(async () => { const link = document.querySelector('a[data-file="${name}"]');
      link.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
      return (await fetch(link.href)).text(); })()`;
    // The link's own handler makes the file; the download itself is cancelled.
    await page.evaluate(`document.addEventListener("click", (e) => e.preventDefault())`);
    for (const withHeader of [true, false]) {
      await page.evaluate(`document.querySelector("#headers").checked = ${withHeader}`);
      assert.equal(
        await page.evaluate(download("eclsolar.txt")),
        fileOf(vantaris.solarHeaderLine, both.solar, withHeader),
      );
      assert.equal(
        await page.evaluate(download("ecllunar.txt")),
        fileOf(vantaris.lunarHeaderLine, both.lunar, withHeader),
      );
    }
    const csv = (await page.evaluate(download("ecllunar.csv"))).split("\r\n");
    assert.equal(csv[0], Object.keys(both.lunar[0]).join(","));
    assert.equal(csv.length, both.lunar.length + 2);
  },
  async "a refused span shows the library's message"() {
    await open("?first=2000&last=1999");
    assert.equal(
      await page.evaluate(`document.querySelector("#refusal").textContent`),
      "vantaris: first year 2000 is after last year 1999 (both within -2000 to 4000)",
    );
    assert.deepEqual(
      await page.evaluate(`["#eclipses", "#picture", "#downloads"]
      .map((shown) => getComputedStyle(document.querySelector(shown)).display)`),
      ["none", "none", "none"],
    );
  },
  async "without a span, the next eclipses from today"() {
    await open("");
    const today = new Date().toISOString().slice(0, 10);
    const dates = await page.evaluate(
      `[...document.querySelectorAll("#eclipses tbody tr")].map((r) => r.cells[0].textContent)`,
    );
    assert.ok(dates.length > 0 && dates.every((date) => date >= today), dates.join(" "));
    assert.match(await page.evaluate(`document.querySelector("#status").textContent`), /from today/);
  },
};

let failed = 0;
try {
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
      console.log(`page: ${name}: ok`);
    } catch (error) {
      failed++;
      console.log(`page: ${name}: FAILED: ${error.message}`);
    }
  }
  if (screenshot) {
    await open("?first=2024&last=2030");
    await page.evaluate(`[...document.querySelectorAll("#eclipses tbody tr")]
      .find((row) => row.cells[0].textContent === "2024-04-08").click()`);
    const { data } = await page.send("Page.captureScreenshot", { format: "png" });
    writeFileSync(screenshot, Buffer.from(data, "base64"));
    console.log(`page: screenshot in ${screenshot}`);
  }
} finally {
  await chromium.close();
  server.close();
}
if (problems.length > 0) {
  failed++;
  console.log(`page: FAILED: what the browser reported:\n  ${problems.join("\n  ")}`);
}
process.exit(failed === 0 ? 0 : 1);
