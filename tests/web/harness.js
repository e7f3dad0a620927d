// What the browser tests share: the built page served from build-web/ on
// 127.0.0.1 (a port of the system's choosing), and a headless Chromium with
// WebGL through its software rasteriser, on a fresh profile.
"use strict";

const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const root = path.resolve(__dirname, "../..");
const page_dir = process.env.KILN_WEB_DIR || path.join(root, "build-web");
const chromium = process.env.KILN_CHROMIUM || "/usr/bin/chromium";

const types = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".ttf": "font/ttf", ".png": "image/png",
};

// Serves the page's files (and nothing above its folder). Resolves to {server, url}.
function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(page_dir, name === "/" ? "index.html" : name);
    if (!file.startsWith(page_dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

async function browser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kiln-chromium-"));
  const args = [
    "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--autoplay-policy=no-user-gesture-required", `--user-data-dir=${profile}`, "--window-size=1280,720",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const b = await puppeteer.launch({ executablePath: chromium, args, headless: true, defaultViewport: null });
  b.profile = profile;
  return b;
}

async function close(b) {
  await b.close();
  fs.rmSync(b.profile, { recursive: true, force: true });
}

// A page of the browser with its console collected: {page, errors, lines}.
async function open(b, url, { width = 1280, height = 720 } = {}) {
  const page = await b.newPage();
  await page.setViewport({ width, height, hasTouch: true });
  const errors = [], lines = [];
  page.on("console", (m) => {
    lines.push(`${m.type()}: ${m.text()}`);
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("requestfailed", (r) => errors.push(`request failed: ${r.url()}`));
  page.on("response", (r) => { if (r.status() >= 400) errors.push(`${r.status()}: ${r.url()}`); });
  await page.goto(url);
  return { page, errors, lines };
}

// Waits until the game's state (Module.kilnState) passes `test`.
async function until(page, test, arg, timeout = 30000) {
  await page.waitForFunction(test, { timeout, polling: 50 }, arg);
}

async function snapshot(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._kiln_web_snapshot())));
}

// The logical screen's pixels as [width, height, RGBA bytes].
async function screen(page) {
  const b64 = await page.evaluate(() => {
    const p = Module._kiln_web_screen();
    const bytes = Module.HEAPU8.subarray(p, p + 1280 * 720 * 4);
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return Buffer.from(b64, "base64");
}

module.exports = { root, page_dir, serve, browser, close, open, until, snapshot, screen };
