// What the browser tests share: the built page served from build-web/ on
// 127.0.0.1 by the page's own server (platform/web/serve.py, as scripts/web
// serves it; a port of the system's choosing), and a headless Chromium with
// WebGL through its software rasteriser, on a fresh profile.
"use strict";

const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const root = path.resolve(__dirname, "../..");
const page_dir = process.env.KILN_WEB_DIR || path.join(root, "build-web");
const chromium = process.env.KILN_CHROMIUM || "/usr/bin/chromium";

// Serves `dir` (the built page) on 127.0.0.1, on `port` or one the system
// picks. Resolves to {server, url, port}; server.close() stops it.
function serve({ dir = page_dir, port = 0 } = {}) {
  const child = spawn("python3", [path.join(root, "platform/web/serve.py"), "127.0.0.1", String(port), dir],
    { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let out = "";
    child.on("error", reject);
    child.on("exit", (code) => reject(new Error(`the page's server ended (${code}) before it listened`)));
    child.stdout.on("data", (d) => {
      out += d;
      const m = /serving on (\d+)/.exec(out);
      if (!m) return;
      child.removeAllListeners("exit");
      const server = {
        close: () => new Promise((done) => {
          if (child.exitCode !== null || child.signalCode !== null) return done();
          child.once("exit", () => done());
          child.kill();
        }),
      };
      resolve({ server, port: Number(m[1]), url: `http://127.0.0.1:${m[1]}/` });
    });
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
async function until(page, test, arg, timeout = 60000) {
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
