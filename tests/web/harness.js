// What every browser test needs: the page's folder served on 127.0.0.1 by a small static server,
// and Debian's chromium driven through playwright-core, each with a fresh profile.
"use strict";

const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { chromium } = require("playwright-core");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".gz": "application/octet-stream",
  ".png": "image/png",
  ".json": "application/json",
};

// Serves each folder of mounts under its prefix ({"/": site, "/check/": other}); overrides maps a
// path ("/Quelvarin.dat.gz") to bytes served in its place, or to a status code.
function serve(mounts, overrides = {}) {
  const prefixes = Object.keys(mounts).sort((a, b) => b.length - a.length);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let name = decodeURIComponent(url.pathname);
    if (name.endsWith("/")) name += "index.html";
    const override = overrides[name];
    if (typeof override === "number") {
      res.writeHead(override);
      res.end();
      return;
    }
    let body = override;
    if (!body) {
      const prefix = prefixes.find((p) => name.startsWith(p));
      const root = path.resolve(mounts[prefix]);
      const file = path.join(root, path.normalize("/" + name.slice(prefix.length)));
      try {
        body = fs.readFileSync(file);
      } catch (e) {
        res.writeHead(404);
        res.end();
        return;
      }
    }
    res.writeHead(200, {
      "Content-Type": TYPES[path.extname(name)] || "application/octet-stream",
      "Content-Length": body.length,
      "Cache-Control": "no-store",
    });
    res.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({ server, url: "http://127.0.0.1:" + server.address().port + "/" }));
  });
}

function chromiumPath() {
  for (const dir of (process.env.PATH || "").split(":")) {
    const candidate = path.join(dir, "chromium");
    if (fs.existsSync(candidate)) return candidate;
  }
  return "/usr/bin/chromium";
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quelvarin-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    viewport: { width: 1280, height: 720 },
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--autoplay-policy=no-user-gesture-required",
      // containers and chroots often have a small /dev/shm or none
      "--disable-dev-shm-usage",
      // a page in a headless window must not be throttled as if it were hidden
      "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding",
      "--disable-backgrounding-occluded-windows",
    ],
  });
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// Runs the named tests one after another and exits 1 if any failed.
async function run(tests) {
  const only = process.argv[2];
  let failed = 0;
  for (const [name, test] of tests) {
    if (only && !name.includes(only)) continue;
    const started = Date.now();
    try {
      await test();
      console.log("ok    " + name + " (" + ((Date.now() - started) / 1000).toFixed(1) + " s)");
    } catch (e) {
      failed++;
      console.log("FAIL  " + name + "\n      " + String(e.stack || e).replace(/\n/g, "\n      "));
    }
  }
  console.log(failed ? failed + " browser test(s) failed" : "browser tests: ok");
  process.exit(failed ? 1 : 0);
}

module.exports = { serve, launch, run };
