// The page's store in headless Chromium: two tabs that each save a choice
// keep both, a NUL byte in the kept text is damage (kept aside, reported),
// and a full localStorage still keeps consent and settings (in a cookie),
// while a browser that keeps nothing at all says so once, in the parents'
// corner.
"use strict";

const assert = require("node:assert/strict");
const { test, before, after } = require("node:test");
const h = require("./harness.js");

const W = 1280, H = 720;  // no letterbox: page points are logical points
let server, url, browser;

before(async () => {
  ({ server, url } = await h.serve());
  browser = await h.browser();
});
after(async () => {
  if (browser) await h.close(browser);
  if (server) server.close();
});

const object = (snap, name) => snap.objects.find((o) => o.name === name);
const gameTime = (page, t) => h.until(page, (t) => window.Module && Module.kilnState && Module.kilnState.time >= t, t);
const where = (page, name) =>
  page.evaluate((n) => JSON.parse(Module.ccall("kiln_web_where", "string", ["string"], [n])), name);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const stored = (page) => page.evaluate(() => localStorage.getItem("kiln:prefs"));

async function click(page, name) {
  const [x, y] = await where(page, name);
  await page.mouse.click(x, y);
}

async function untilSnapshot(page, test, what, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await h.snapshot(page);
    if (test(s)) return s;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}; at ${s.t} s in ${s.scene}`);
    await sleep(100);
  }
}

// The origin's storage made as `prepare` says, on a page of the origin whose
// game refuses its options (so that no game reads or writes it meanwhile).
async function storage(prepare, arg) {
  const page = await browser.newPage();
  await page.goto(url + "?fps=refused");
  await h.until(page, () => getComputedStyle(document.getElementById("ended")).display !== "none");
  await page.evaluate(() => {
    localStorage.clear();
    document.cookie.split("; ").forEach((c) => {
      if (c) document.cookie = c.split("=")[0] + "=; path=/; max-age=0";
    });
  });
  if (prepare) await page.evaluate(prepare, arg);
  await page.close();
}

// Fills localStorage to the last byte with junk that is not the game's.
function fill() {
  let n = 0;
  for (let size = 1 << 20; size >= 1; size >>= 1) {
    const chunk = "j".repeat(size);
    for (;;) {
      try { localStorage.setItem("junk" + n++, chunk); } catch (e) { break; }
    }
  }
}

const WORDS = "zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen".split(" ");

// The parents' corner through the gate: the padlock held, the sum answered.
async function openCorner(page, lines) {
  const [x, y] = await where(page, "parents");
  const seen = lines.length;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await sleep(2400);
  await page.mouse.up();
  let sum = null;
  const end = Date.now() + 10000;
  while (sum === null && Date.now() < end) {
    for (const l of lines.slice(seen)) {
      const m = /Parental gate: opened for \S+, asking "(\w+) plus (\w+)"/.exec(l);
      if (m) sum = WORDS.indexOf(m[1]) + WORDS.indexOf(m[2]);
    }
    if (sum === null) await sleep(100);
  }
  assert.notEqual(sum, null, "the gate asked nothing:\n" + lines.join("\n"));
  for (const d of String(sum)) {
    await click(page, "GateKey" + d);
    await sleep(500);
  }
  return untilSnapshot(page, (s) => object(s, "ParentsCorner").active, "the parents' corner");
}

test("two tabs each saving a choice keep both", async () => {
  await storage();
  const a = await h.open(browser, url, { width: W, height: H });
  const b = await h.open(browser, url, { width: W, height: H });
  // A tab in the background is not drawn and plays no frames: each is
  // brought to the front to play.
  await b.page.bringToFront();
  await gameTime(b.page, 4.5);
  await a.page.bringToFront();
  await gameTime(a.page, 4.5);
  // Tab a: consent, then German in the parents' corner. Tab b has read the
  // empty store before any of it.
  await click(a.page, "PrivacyOk");
  await untilSnapshot(a.page, (s) => !object(s, "PrivacyPopup").active, "the panel to close in tab a");
  await openCorner(a.page, a.lines);
  await click(a.page, "LangDe");
  await untilSnapshot(a.page, (s) => s.prefs.Language === 1, "German in tab a");
  assert.deepEqual((await h.snapshot(b.page)).prefs, {}, "tab b has not seen tab a's choices");

  // Tab b confirms the panel that it still shows: tab a's German stays.
  await b.page.bringToFront();
  await click(b.page, "PrivacyOk");
  const s = await untilSnapshot(b.page, (s) => !object(s, "PrivacyPopup").active, "the panel to close in tab b");
  assert.deepEqual(s.prefs, { FirstTimeGamePlay: 1, Language: 1 }, "tab b's copy takes in what tab a saved");
  const text = await stored(b.page);
  assert.match(text, /^Language=1$/m, text);
  assert.match(text, /^FirstTimeGamePlay=1$/m, text);

  await b.page.reload();
  await gameTime(b.page, 4);
  const again = await h.snapshot(b.page);
  assert.equal(again.prefs.Language, 1);
  assert.equal(again.prefs.FirstTimeGamePlay, 1);
  assert.deepEqual(a.errors, [], "tab a's console errors");
  assert.deepEqual(b.errors, [], "tab b's console errors");
  await a.page.close();
  await b.page.close();
});

test("a NUL byte in the kept text is damage: kept aside whole, reported, a first play", async () => {
  const damaged = "kiln-prefs 1\nFirstTimeGamePlay=1\n\u0000Language=2\n";
  await storage((t) => localStorage.setItem("kiln:prefs", t), damaged);
  const { page, errors } = await h.open(browser, url, { width: W, height: H });
  await gameTime(page, 4.5);
  const s = await h.snapshot(page);
  assert.deepEqual(s.prefs, {});
  assert.ok(object(s, "PrivacyPopup").active, "the panel is up again");
  assert.equal(await page.evaluate(() => localStorage.getItem("kiln:prefs.damaged")), damaged);
  assert.equal(await stored(page), null);
  assert.equal(errors.length, 1, errors.join("\n"));
  assert.match(errors[0], /prefs file .* is damaged \(a NUL byte at line 3\)/);
  await page.close();
});

test("a full localStorage still keeps consent and settings across visits", async () => {
  // Full of others' junk, with a large damaged copy of ours kept aside: that
  // goes first, to make room. (Filled from the game's own page, whose view
  // of the storage is the one that counts.)
  await storage(() => localStorage.setItem("kiln:prefs.damaged", "d".repeat(200000)));
  let { page, errors, lines } = await h.open(browser, url, { width: W, height: H });
  await gameTime(page, 4.5);
  await page.evaluate(fill);
  await click(page, "PrivacyOk");
  await untilSnapshot(page, (s) => !object(s, "PrivacyPopup").active, "the panel to close");
  assert.match(await stored(page), /FirstTimeGamePlay=1/, "kept in the room the damaged copy left");
  assert.ok(await page.evaluate(() => localStorage.getItem("kiln:prefs.damaged") === null), "the damaged copy dropped");
  await page.close();

  // Full again, with nothing of ours to drop: the cookie keeps it.
  await storage();
  ({ page, errors, lines } = await h.open(browser, url, { width: W, height: H }));
  await gameTime(page, 4.5);
  await page.evaluate(fill);
  await click(page, "PrivacyOk");
  await untilSnapshot(page, (s) => !object(s, "PrivacyPopup").active, "the panel to close");
  assert.match(await page.evaluate(() => document.cookie), /kiln-prefs=kiln-prefs%201%0AFirstTimeGamePlay%3D1/);
  assert.equal(await stored(page), null, "no older copy left in localStorage");
  await page.reload();
  await gameTime(page, 4.5);
  const s = await h.snapshot(page);
  assert.equal(s.prefs.FirstTimeGamePlay, 1, "consent remembered on the next visit");
  assert.ok(!object(s, "PrivacyPopup").active, "no panel once consent is given");
  await openCorner(page, lines);
  assert.ok(!object(await h.snapshot(page), "CornerNotKept").active, "nothing to say: the choices are kept");
  assert.deepEqual(errors, [], "console errors");
  await page.close();
});

test("a browser that keeps nothing says so once, in the parents' corner", async () => {
  await storage();
  const page = await browser.newPage();
  await page.setViewport({ width: W, height: H });
  const errors = [], lines = [];
  page.on("console", (m) => {
    lines.push(`${m.type()}: ${m.text()}`);
    if (m.type() === "error") errors.push(m.text());
  });
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(Document.prototype, "cookie", { get() { return ""; }, set() {} });
  });
  await page.goto(url);
  await gameTime(page, 4.5);
  await page.evaluate(fill);
  await click(page, "PrivacyOk");
  await untilSnapshot(page, (s) => !object(s, "PrivacyPopup").active, "the panel to close");
  let s = await openCorner(page, lines);
  assert.ok(object(s, "CornerNotKept").active, "the corner says the choices are not kept");
  await click(page, "LangFr");
  s = await untilSnapshot(page, (s) => s.prefs.Language === 3, "French");
  assert.ok(object(s, "CornerNotKept").active);
  assert.equal(lines.filter((l) => /keeps no storage/.test(l) && l.startsWith("warn")).length, 1, lines.join("\n"));
  assert.ok(errors.every((e) => /prefs not kept/.test(e)), errors.join("\n"));
  await page.close();
});
