// Debian's headless Chromium driven through the DevTools protocol, with the
// WebSocket client of Node.js 20 (node --experimental-websocket), and a
// static server for a folder on localhost. For tools/javascript/check_page.mjs
// and bench/javascript_run.mjs.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

// serve(folder): an HTTP server of the folder's files on 127.0.0.1; its
// origin, and close().
export async function serve(folder) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://localhost").pathname));
    const file = join(folder, path.endsWith("/") ? `${path}index.html` : path);
    try {
      if (!file.startsWith(folder) || !statSync(file).isFile()) {
        throw new Error("not a file");
      }
      response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
      response.end(readFileSync(file));
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// launch(): Chromium, headless, in a fresh profile, with nothing of its own
// on the network; a page to drive, and close().
export async function launch({ width = 1200, height = 900 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "vantaris-chromium-"));
  const flags = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile}`,
    "--remote-debugging-port=0",
    `--window-size=${width},${height}`,
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) {
    flags.push("--no-sandbox");
  }
  const browser = spawn(process.env.CHROMIUM ?? "chromium", [...flags, "about:blank"], {
    stdio: ["ignore", "ignore", "pipe"],
  });
  const endpoint = await new Promise((resolve, reject) => {
    let said = "";
    browser.stderr.on("data", (chunk) => {
      said += chunk;
      const found = said.match(/DevTools listening on (ws:\/\/\S+)/);
      if (found) {
        resolve(found[1]);
      }
    });
    browser.on("exit", (code) =>
      reject(new Error(`chromium ended (status ${code}) before it listened:\n${said}`)),
    );
  });
  const protocol = await connect(endpoint);
  const { targetId } = await protocol.send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await protocol.send("Target.attachToTarget", { targetId, flatten: true });
  const page = {
    send: (method, params = {}) => protocol.send(method, params, sessionId),
    on: (method, listener) => protocol.on(method, listener, sessionId),
    // The value of an expression in the page, awaited.
    async evaluate(expression) {
      const { result, exceptionDetails } = await page.send("Runtime.evaluate", {
        expression,
        awaitPromise: true,
        returnByValue: true,
      });
      if (exceptionDetails) {
        throw new Error(`in the page: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
      }
      return result.value;
    },
    // Waits until the expression is true in the page.
    async until(expression, what, seconds = 30) {
      for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
        if (await page.evaluate(expression)) {
          return;
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      throw new Error(`the page did not get ${what} within ${seconds} s`);
    },
  };
  await page.send("Emulation.setDeviceMetricsOverride", {
    width,
    height,
    deviceScaleFactor: 1,
    mobile: false,
  });
  return {
    page,
    // Asks the browser to close, stops it if it has not within 5 s, and
    // removes its profile (its helpers may still be writing there).
    async close() {
      const ended =
        browser.exitCode !== null || browser.signalCode !== null
          ? Promise.resolve()
          : new Promise((resolve) => browser.once("exit", resolve));
      await Promise.race([
        protocol.send("Browser.close", {}).catch(() => {}),
        new Promise((resolve) => setTimeout(resolve, 5000)),
      ]);
      protocol.close();
      const stop = setTimeout(() => browser.kill(), 5000);
      await ended;
      clearTimeout(stop);
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    },
  };
}

// A DevTools protocol connection: send(method, params, session) answers
// with the result; on(method, listener, session) for events.
async function connect(endpoint) {
  const socket = new WebSocket(endpoint);
  await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = () => reject(new Error(`no connection to ${endpoint}`));
  });
  let id = 0;
  const waiting = new Map();
  const listeners = [];
  socket.onmessage = ({ data }) => {
    const message = JSON.parse(data);
    if (message.id !== undefined) {
      const { resolve, reject, method } = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.error) {
        reject(new Error(`${method}: ${message.error.message}`));
      } else {
        resolve(message.result);
      }
    } else {
      for (const { method, listener, session } of listeners) {
        if (method === message.method && session === message.sessionId) {
          listener(message.params);
        }
      }
    }
  };
  return {
    send(method, params, sessionId) {
      const message = { id: ++id, method, params, ...(sessionId ? { sessionId } : {}) };
      return new Promise((resolve, reject) => {
        waiting.set(message.id, { resolve, reject, method });
        socket.send(JSON.stringify(message));
      });
    },
    on(method, listener, session) {
      listeners.push({ method, listener, session });
    },
    close: () => socket.close(),
  };
}
