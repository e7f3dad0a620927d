// What the game says back, drawn by the page: Scene4 played with the mouse
// as a child plays it (three scoops, the wheel, the handle worked up and
// down, the wheel again). Half way through the shaping the meter beside the
// wheel is drawn half filled; at the end the confetti is drawn over the
// scene. The pictures are left in build-web/shots/ (web-scene4-meter.png,
// web-scene4-celebration.png).
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { test, before, after } = require("node:test");
const h = require("./harness.js");

const shots = path.join(h.page_dir, "shots");
const kConsented = "kiln-prefs 1\nConsentSet=1\nFirstTimeGamePlay=1\n";
// The meter's fill, and the four colours of the confetti (game/effects/feedback.*).
const kFill = [245, 166, 35];
const kConfetti = [[255, 199, 26], [242, 77, 140], [64, 166, 242], [115, 217, 89]];

let server, url, browser;
before(async () => {
  ({ server, url } = await h.serve());
  browser = await h.browser();
  fs.mkdirSync(shots, { recursive: true });
});
after(async () => {
  if (browser) await h.close(browser);
  if (server) await server.close();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const object = (snap, name) => snap.objects.find((o) => o.name === name);
const level = (snap) => object(snap, "Scene4").behaviours.find((b) => b.type === "s4");
const draggable = (snap, name) => (object(snap, name).behaviours || []).some((b) => b.type === "dg");
const where = (page, name) =>
  page.evaluate((n) => JSON.parse(Module.ccall("kiln_web_where", "string", ["string"], [n])), name);
const point = (page, x, y) =>
  page.evaluate((x, y) => JSON.parse(Module.ccall("kiln_web_point", "string", ["number", "number"], [x, y])), x, y);

async function untilSnapshot(page, ok, what, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await h.snapshot(page);
    if (ok(s)) return s;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}; at ${s.t} s in ${s.scene}`);
    await sleep(100);
  }
}

// The finger from the object to a world point, in small steps.
async function drag(page, name, x, y) {
  const [x0, y0] = await where(page, name);
  const [x1, y1] = await point(page, x, y);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  for (let i = 1; i <= 20; ++i) {
    await page.mouse.move(x0 + (x1 - x0) * i / 20, y0 + (y1 - y0) * i / 20);
    await sleep(30);
  }
  await sleep(100);
  await page.mouse.up();
}

// Pixels of the logical screen within `tol` of `rgb`, inside [x0, x1) x [y0, y1).
function count(pixels, rgb, [x0, y0, x1, y1] = [0, 0, 1280, 720], tol = 24) {
  let n = 0;
  for (let y = Math.max(0, Math.floor(y0)); y < Math.min(720, y1); ++y)
    for (let x = Math.max(0, Math.floor(x0)); x < Math.min(1280, x1); ++x) {
      const i = (y * 1280 + x) * 4;
      if (Math.abs(pixels[i] - rgb[0]) <= tol && Math.abs(pixels[i + 1] - rgb[1]) <= tol &&
          Math.abs(pixels[i + 2] - rgb[2]) <= tol) ++n;
    }
  return n;
}

// Pixels inside the box that went from `before` towards `rgb` in `after`:
// after = before + a (rgb - before), a at least 0.15, within a few levels.
function tinted(before, after, rgb, [x0, y0, x1, y1]) {
  let n = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x) {
      const i = (y * 1280 + x) * 4;
      const d = [0, 1, 2].map((k) => after[i + k] - before[i + k]);
      const e = [0, 1, 2].map((k) => rgb[k] - before[i + k]);
      const ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
      if (ee < 900) continue;  // the scene already has that colour here
      const a = (d[0] * e[0] + d[1] * e[1] + d[2] * e[2]) / ee;
      const off = Math.hypot(d[0] - a * e[0], d[1] - a * e[1], d[2] - a * e[2]);
      if (a >= 0.15 && off <= 8) ++n;
    }
  return n;
}

test("the page draws the shaping's meter and the end's confetti", { timeout: 240000 }, async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.evaluateOnNewDocument((p) => localStorage.setItem("kiln:prefs", p), kConsented);
  await page.goto(`${url}?scene=Scene4&fps=60`);
  await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.time > 0.5);

  // Three scoops: into the heap, then onto the wheel.
  for (let load = 1; load <= 3; ++load) {
    let s = await untilSnapshot(page, (s) => s.scene === "Scene4" && draggable(s, "obj") && level(s).counter % 2 === 1,
      `the empty scoop, load ${load}`);
    await drag(page, "obj", -1.4, -2.0);
    s = await untilSnapshot(page, (s) => draggable(s, "obj") && level(s).counter % 2 === 0, `the full scoop, load ${load}`);
    await drag(page, "obj", 5.3, -1.2);
    await untilSnapshot(page, (s) => level(s).btncounter === load, `load ${load} on the wheel`);
  }
  await untilSnapshot(page, (s) => (object(s, "plate").behaviours || []).some((b) => b.type === "TouchButton" && b.enabled),
    "the wheel offered");
  await page.mouse.click(...(await where(page, "plate")));
  await untilSnapshot(page, (s) => object(s, "colorbox") && draggable(s, "colorbox"), "the handle offered");

  // The handle up and down until the meter is half full; its picture then.
  const [hx, hy] = await where(page, "colorbox");
  const [, top] = await point(page, 5.08, 0.9), [, bottom] = await point(page, 5.08, 0.24);
  await page.mouse.move(hx, hy);
  await page.mouse.down();
  const fill = (s) => object(s, "feedbackmeter").active ? object(s, "feedbackmeterfill").localScale[0] : null;
  let s = await h.snapshot(page), up = false;
  for (const end = Date.now() + 120000; !(fill(s) >= 0.5) && Date.now() < end; s = await h.snapshot(page)) {
    for (let i = 0; i < 6; ++i) {
      await page.mouse.move(hx, (up = !up) ? top : bottom);
      await sleep(35);
    }
  }
  assert.ok(fill(s) >= 0.5 && fill(s) < 0.9, `the meter at ${fill(s)}`);
  const meter = await h.screen(page);
  await page.screenshot({ path: path.join(shots, "web-scene4-meter.png") });
  const [mx, my] = await where(page, "feedbackmeter");
  const fillShown = fill(await h.snapshot(page));
  // The fill is 98 x 14 px on the screen when full, from the meter's left end.
  const lit = count(meter, kFill, [mx - 60, my - 12, mx + 60, my + 12]);
  assert.ok(lit > 98 * 10 * fillShown * 0.6 && lit < 98 * 16 * fillShown * 1.2,
    `the meter's fill: ${lit} px at ${fillShown}`);
  const right = mx - 49 + 98 * fillShown;
  assert.ok(count(meter, kFill, [right + 4, my - 12, mx + 60, my + 12]) < 40, "the meter lit beyond its fill");

  // On to the end of the shaping.
  for (const end = Date.now() + 120000; object(s, "colorbox") && Date.now() < end; s = await h.snapshot(page)) {
    for (let i = 0; i < 6; ++i) {
      await page.mouse.move(hx, (up = !up) ? top : bottom);
      await sleep(35);
    }
  }
  await page.mouse.up();
  assert.ok(!object(s, "colorbox"), "the shaping did not end");
  assert.ok(!object(s, "feedbackmeter").active, "the meter stays after the shaping");
  await untilSnapshot(page, (s) => (object(s, "plate").behaviours || []).some((b) => b.type === "TouchButton" && b.enabled),
    "the wheel offered again");

  // The wheel again: the level ends with the confetti.
  await page.mouse.click(...(await where(page, "plate")));
  s = await untilSnapshot(page, (s) => object(s, "feedbackcheer").active, "the confetti");
  await h.until(page, (t) => Module.kilnState.time >= t, s.t + 0.5);
  const cheer = await h.screen(page);
  await page.screenshot({ path: path.join(shots, "web-scene4-celebration.png") });
  // Above the shelf, right of the home button, where the scene stays as it
  // was: pixels that turned towards a confetti colour (each piece fades as it falls).
  for (const c of kConfetti) {
    const n = tinted(meter, cheer, c, [140, 0, 1280, 200]);
    assert.ok(n > 30, `confetti of colour ${c}: ${n} px`);
  }
  assert.deepEqual(errors, [], "console errors");
  await page.close();
});
