// The page as a phone gets it: installable from its manifest and icons,
// sent compressed with the right headers, and a new build taken at the next
// start, never mixed with the old one.
"use strict";

const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { test, before, after } = require("node:test");
const h = require("./harness.js");

let server, url, browser;
before(async () => {
  ({ server, url } = await h.serve());
  browser = await h.browser();
});
after(async () => {
  if (browser) await h.close(browser);
  if (server) await server.close();
});

// A raw answer of the server, bytes as sent: {status, headers, body}.
function get(address, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(address, { headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on("error", reject);
  });
}

// A PNG's width and height, from its header.
const pngSize = (b) => [b.readUInt32BE(16), b.readUInt32BE(20)];

test("the page installs: manifest, icons from the game's art, an active service worker", async () => {
  const { page, errors } = await h.open(browser, url, { width: 844, height: 390 });
  await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.firstFrameMs > 0);
  // The worker is asked for once every part has come.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
  const cdp = await page.target().createCDPSession();
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);

  const manifest = JSON.parse((await get(url + "manifest.webmanifest")).body);
  assert.equal(manifest.name, "Kiln");
  assert.equal(manifest.short_name, "Kiln");
  assert.equal(manifest.display, "fullscreen");
  assert.ok(manifest.display_override.includes("standalone"), "standalone where full screen is not offered");
  assert.equal(manifest.orientation, "landscape");
  assert.match(manifest.theme_color, /^#[0-9A-Fa-f]{6}$/);
  assert.match(manifest.background_color, /^#[0-9A-Fa-f]{6}$/);
  assert.equal(new URL(manifest.start_url, url).href, url);
  const want = [["192x192", "any"], ["512x512", "any"], ["512x512", "maskable"]];
  for (const [sizes, purpose] of want) {
    const icon = manifest.icons.find((i) => i.sizes === sizes && i.purpose === purpose);
    assert.ok(icon, `an icon ${sizes} for ${purpose}`);
    const png = (await get(url + icon.src)).body;
    assert.deepEqual(pngSize(png).map(String), sizes.split("x"), icon.src);
  }
  assert.deepEqual(errors, [], "console errors");
  await page.close();
});

test("files go out compressed, with their type, and unchanged ones as 304", async () => {
  const file = path.join(h.page_dir, "kiln.wasm");
  const size = fs.statSync(file).size;
  const cases = [
    ["gzip, deflate, br", "br"],
    ["gzip", "gzip"],
    ["br;q=0, gzip", "gzip"],
    ["", undefined],
  ];
  for (const [accept, encoding] of cases) {
    const r = await get(url + "kiln.wasm", { "Accept-Encoding": accept });
    assert.equal(r.status, 200);
    assert.equal(r.headers["content-type"], "application/wasm");
    assert.equal(r.headers["content-encoding"], encoding, `Accept-Encoding: ${accept}`);
    assert.equal(r.headers.vary, "Accept-Encoding");
    assert.equal(r.headers["cache-control"], "no-cache");
    if (!encoding) assert.equal(r.body.length, size);
    else assert.ok(r.body.length < size * 0.5, `${encoding}: ${r.body.length} of ${size} bytes`);
    const again = await get(url + "kiln.wasm", { "Accept-Encoding": accept, "If-None-Match": r.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
  }
  const types = { "": "text/html; charset=utf-8", "page.js": "text/javascript; charset=utf-8",
    "manifest.webmanifest": "application/manifest+json", "kiln-shell.data": "application/octet-stream" };
  for (const [name, type] of Object.entries(types))
    assert.equal((await get(url + name)).headers["content-type"], type, name || "index.html");
  for (const name of ["kiln.wasm.br", "../README.md", "%2e%2e/README.md", "nothing.js"])
    assert.equal((await get(url + name)).status, 404, name);
});

test("a new build is taken at the next start, whole", async () => {
  // A copy of the build, changed as a new build would be, on a port of its own.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kiln-build-"));
  for (const f of fs.readdirSync(h.page_dir))
    if (fs.statSync(path.join(h.page_dir, f)).isFile()) fs.copyFileSync(path.join(h.page_dir, f), path.join(dir, f));
  const copy = await h.serve({ dir });
  const b = await h.browser();
  try {
    const version = () => page.evaluate(async () => {
      const names = await caches.keys();
      return { caches: names, mark: window.kilnBuildMark || "old" };
    });
    const page = await b.newPage();
    await page.goto(copy.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
    const first = await version();
    assert.equal(first.caches.length, 1);

    fs.appendFileSync(path.join(dir, "page.js"), '\nwindow.kilnBuildMark = "new";\n');
    execFileSync("python3", [path.join(h.root, "tools/web_pack.py"), "finish", dir], { stdio: "ignore" });
    // The running build goes on: the new one installs beside it.
    await page.reload();
    await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.firstFrameMs > 0);
    assert.equal((await version()).mark, "old");
    await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting,
      { timeout: 60000, polling: 200 });
    // The next start takes it, and only it.
    await page.reload();
    await page.waitForFunction(() => window.kilnBuildMark === "new", { timeout: 60000, polling: 200 });
    await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.firstFrameMs > 0);
    await page.waitForFunction(async () => (await caches.keys()).length === 1, { timeout: 20000, polling: 200 });
    const now = await version();
    assert.notDeepEqual(now.caches, first.caches);
    await page.close();
  } finally {
    await h.close(b);
    await copy.server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
