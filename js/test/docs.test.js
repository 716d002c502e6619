// docs/javascript.md's session prints what the page shows it printing.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

const page = readFileSync(new URL("../../docs/javascript.md", import.meta.url), "utf8");
const session = page.slice(page.indexOf("## A session"), page.indexOf("## The API"));

test("the session of docs/javascript.md", () => {
  const script = session.match(/```js\n([\s\S]*?)```/)[1];
  const printed = session.match(/```text\n\$ node session\.mjs\n([\s\S]*?)```/)[1];
  const folder = mkdtempSync(join(tmpdir(), "vantaris-session-"));
  try {
    const file = join(folder, "session.mjs");
    writeFileSync(
      file,
      script.replaceAll('from "vantaris"', `from "${new URL("../lib/vantaris.js", import.meta.url)}"`),
    );
    assert.equal(execFileSync(process.execPath, [file], { encoding: "utf8" }), printed);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
