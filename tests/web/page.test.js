// The page in headless Chromium, played as a person plays it: the first start
// shows the privacy panel, OK is remembered across a reload, and play leads
// through the loading screen into Scene2, where a drag with the mouse carries
// the first scoop of rock into the bowl. The page is letterboxed here (the
// viewport is not 16:9), so every press goes through the letterbox.
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { test, before, after } = require("node:test");
const h = require("./harness.js");

const W = 1000, H = 700;  // bars above and below the picture
let server, url, browser;

before(async () => {
  ({ server, url } = await h.serve());
  browser = await h.browser();
});
after(async () => {
  if (browser) await h.close(browser);
  if (server) await server.close();
});

// A logical screen point as a point of the page.
function css([x, y]) {
  const scale = Math.min(W / 1280, H / 720);
  return [(W - 1280 * scale) / 2 + x * scale, (H - 720 * scale) / 2 + y * scale];
}
const where = (page, name) =>
  page.evaluate((n) => JSON.parse(Module.ccall("kiln_web_where", "string", ["string"], [n])), name);
const point = (page, x, y) =>
  page.evaluate((x, y) => JSON.parse(Module.ccall("kiln_web_point", "string", ["number", "number"], [x, y])), x, y);
const object = (snap, name) => snap.objects.find((o) => o.name === name);
const gameTime = (page, t) => h.until(page, (t) => window.Module && Module.kilnState && Module.kilnState.time >= t, t);
const near = (a, b, tol = 1e-3) => Math.abs(a - b) <= tol;

async function click(page, name) {
  const [x, y] = css(await where(page, name));
  await page.mouse.click(x, y);
}

// Waits until the snapshot passes `test`, polling.
async function untilSnapshot(page, test, what, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await h.snapshot(page);
    if (await test(s)) return s;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}; at ${s.t} s in ${s.scene}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

test("a fresh store: the privacy panel, and OK remembered across a reload", async () => {
  const { page, errors, lines } = await h.open(browser, url, { width: W, height: H });
  await gameTime(page, 4.5);
  let s = await h.snapshot(page);
  assert.equal(s.scene, "scene1");
  assert.ok(object(s, "PrivacyPopup").active, "the panel is up on the first start");
  assert.deepEqual(s.prefs, {});
  assert.equal(s.ads.initialized, false, "no ad client before consent");
  assert.ok(lines.includes("log: 1st Time Play"), lines.join("\n"));

  assert.ok(object(s, "bgsound").audio.playing, "the music plays");
  assert.equal(await page.evaluate(() => Module.kilnAudioState()), "running");

  // OK with a finger.
  const [ox, oy] = css(await where(page, "PrivacyOk"));
  await page.touchscreen.tap(ox, oy);
  s = await untilSnapshot(page, (s) => !object(s, "PrivacyPopup").active, "the panel to close");
  assert.deepEqual(s.prefs, { FirstTimeGamePlay: 1 });
  const stored = await page.evaluate(() => localStorage.getItem("kiln:prefs"));
  assert.match(stored, /^kiln-prefs 1\n/);
  assert.match(stored, /FirstTimeGamePlay=1/);

  await page.reload();
  await gameTime(page, 4);
  s = await h.snapshot(page);
  assert.ok(lines.includes("log: 2nd Time Play"), "the reload starts as a second play");
  assert.equal(s.prefs.FirstTimeGamePlay, 1);
  assert.equal(s.prefs.ConsentSet, 1);
  assert.ok(!object(s, "PrivacyPopup").active, "no panel once consent is given");

  // Escape is the back key: the game asks before it ends, and yes ends it.
  await page.keyboard.press("Escape");
  s = await untilSnapshot(page, (s) => object(s, "ExitPopBg").active, "the exit question");
  await gameTime(page, s.t + 0.5);
  await click(page, "ExitYes");
  await h.until(page, () => Module.kilnState.stopped && getComputedStyle(document.getElementById("ended")).display !== "none");
  assert.deepEqual(errors, [], "console errors");
  await page.close();
});

// From the menu's play button through the loading screen (closing its ad)
// to Scene2 with the scoop ready at home; then a drag of the scoop to the
// pile, and the first scoop lands in the bowl.
async function playFirstScoop(page) {
  await click(page, "play");
  await untilSnapshot(page, (s) => s.scene === "loading", "the loading screen");
  // The loading screen may show an ad; its close button is the ad's, never the game's.
  // Then the truck comes and the scoop waits at home.
  let closed = 0;
  let s = await untilSnapshot(page, async (s) => {
    if (s.ads.showing) {
      await page.mouse.click(...css([1280 - 56, 56]));
      ++closed;
      return false;
    }
    return s.scene === "Scene2" && near(object(s, "truck").localPosition[0], 5.23) &&
      near(object(s, "obj").localPosition[0], -1.33174) && near(object(s, "obj").localPosition[1], -0.8011487) &&
      (object(s, "obj").behaviours || []).some((b) => b.type === "dg") && near(object(s, "Camera").localPosition[0], -3.24);
  }, "the scoop to be ready in Scene2", 40000);
  assert.ok(closed <= 1, "the ad closed at the first press on its close button");

  const [x0, y0] = css(await where(page, "obj"));
  const [x1, y1] = css(await point(page, -5.6, -2.2));
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  for (let i = 1; i <= 20; ++i) {
    await page.mouse.move(x0 + (x1 - x0) * i / 20, y0 + (y1 - y0) * i / 20);
    await new Promise((r) => setTimeout(r, 30));
  }
  await new Promise((r) => setTimeout(r, 50));
  await page.mouse.up();

  s = await untilSnapshot(page, (s) => {
    const b = object(s, "Scene2").behaviours.find((b) => b.type === "s2");
    return b.bowlcounter === 1;
  }, "the first scoop to land in the bowl");
  assert.ok(near(object(s, "rock").localScale[1], 0.9, 1e-4), "the pile shrank");
}

test("play leads through the loading screen into Scene2, and a drag plays the first scoop", async () => {
  const { page, errors } = await h.open(browser, url, { width: W, height: H });
  await gameTime(page, 4);
  await playFirstScoop(page);
  assert.deepEqual(errors, [], "console errors");
  await page.close();
});

// On a slow network the first level's part may still be on its way when
// play is pressed: the loading screen then waits, its picture of the level
// (a file of that part) left out rather than drawn as a missing one, and the
// level follows as soon as its part has come.
test("a level still on its way: the loading screen waits without a fault, and the level follows", async () => {
  // A browser of its own: no service worker holds the parts there yet, and
  // what its requests were made to wait for touches no other test.
  const b = await h.browser();
  try {
    const page = await b.newPage();
    await page.setViewport({ width: W, height: H });
    const errors = [];
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    const held = [];
    await page.setRequestInterception(true);
    page.on("request", (r) => (/kiln-scene2\.data$/.test(r.url()) ? held.push(r) : r.continue()));
    await page.goto(url);
    await gameTime(page, 4.5);
    if (object(await h.snapshot(page), "PrivacyPopup").active) {
      await click(page, "PrivacyOk");
      await untilSnapshot(page, (s) => !object(s, "PrivacyPopup").active, "the panel to close");
    }
    await click(page, "play");
    const s = await untilSnapshot(page, (s) => s.scene === "loading", "the loading screen");
    await gameTime(page, s.t + 5);  // the bar is full after about 3.3 s
    assert.equal((await h.snapshot(page)).scene, "loading", "the loading screen waits for the level");
    assert.ok(held.length >= 1, "the level's part was asked for");
    assert.ok(!(await page.evaluate(() => Module.kilnParts().find((p) => p.name === "Scene2").installed)));
    held.forEach((r) => r.continue());
    await untilSnapshot(page, (s) => s.scene === "Scene2", "Scene2 once its part has come", 40000);
    assert.deepEqual(errors, [], "console errors");
  } finally {
    await h.close(b);
  }
});

test("offline: with the server stopped, a reload shows the menu and Scene2's first scoop plays", async () => {
  // A server and a browser of this test's own, so that stopping the server stops nothing else.
  const own = await h.serve();
  const b = await h.browser();
  try {
    const { page, errors } = await h.open(b, own.url, { width: W, height: H });
    await gameTime(page, 4.5);
    const [ox, oy] = css(await where(page, "PrivacyOk"));
    await page.touchscreen.tap(ox, oy);
    await untilSnapshot(page, (s) => !object(s, "PrivacyPopup").active, "the panel to close");
    // Every part in, and the worker in charge of the page.
    await page.waitForFunction(() => Module.kilnParts().every((p) => p.installed), { timeout: 60000, polling: 200 });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000, polling: 200 });
    await own.server.close();
    assert.ok((await fetch(own.url).catch((e) => e)) instanceof Error, "the server is down");

    await page.reload();
    await gameTime(page, 4);
    let s = await h.snapshot(page);
    assert.equal(s.scene, "scene1");
    assert.equal(s.prefs.ConsentSet, 1, "the store is kept");
    assert.ok(!object(s, "PrivacyPopup").active, "no privacy panel: consent was given");
    assert.ok(object(s, "play").active, "the menu's play button");
    await playFirstScoop(page);
    assert.deepEqual(errors.filter((e) => !/^request failed/.test(e)), [], "console errors");
    await page.close();
  } finally {
    await h.close(b);
    await own.server.close();
  }
});

// A game controller (the browser's standard layout, stood in for by the
// page's own navigator.getGamepads) plays Scene2 as the keys do: A picks the
// scoop up and A again carries it to the pile, and the first scoop lands.
test("a game controller plays: A twice, and the first scoop lands in the bowl", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: W, height: H });
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.evaluateOnNewDocument(() => {
    localStorage.setItem("kiln:prefs", "kiln-prefs 1\nConsentSet=1\nFirstTimeGamePlay=1\n");
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    const pad = { id: "stand-in pad", index: 0, connected: true, mapping: "standard", timestamp: 0,
                  axes: [0, 0, 0, 0], buttons };
    window.kilnPad = pad;
    navigator.getGamepads = () => [pad];
  });
  await page.goto(`${url}?scene=Scene2`);
  await gameTime(page, 1);
  const pressA = async () => {
    for (const down of [true, false]) {
      await page.evaluate((down) => {
        const b = window.kilnPad.buttons[0];
        b.pressed = down;
        b.value = down ? 1 : 0;
        window.kilnPad.timestamp += 1;
      }, down);
      const t = (await h.snapshot(page)).t;
      await gameTime(page, t + 0.2);
    }
  };
  await untilSnapshot(page, (s) => s.scene === "Scene2" && (object(s, "obj").behaviours || []).some((b) => b.type === "dg"),
    "the scoop to be offered", 40000);
  await pressA();
  let s = await untilSnapshot(page, (s) => object(s, "focusring").sprite.color[3] > 0, "the focus ring after A");
  await pressA();
  s = await untilSnapshot(page, (s) => {
    const b = object(s, "Scene2").behaviours.find((b) => b.type === "s2");
    return b.bowlcounter === 1;
  }, "the first scoop to land in the bowl");
  assert.deepEqual(errors, [], "console errors");
  await page.close();
});

test("one finger plays: a second one is ignored, and none is left stuck", async () => {
  const { page, errors } = await h.open(browser, `${url}?scene=Scene2`, { width: W, height: H });
  await gameTime(page, 0.5);
  const ready = (s) => s.scene === "Scene2" && (object(s, "obj").behaviours || []).some((b) => b.type === "dg") &&
    near(object(s, "Camera").localPosition[0], -3.24) && near(object(s, "truck").localPosition[0], 5.23);
  await untilSnapshot(page, ready, "the scoop to be ready", 40000);
  const cdp = await page.target().createCDPSession();
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map(([x, y, id]) => ({ x, y, id })),
  });
  const home = object(await h.snapshot(page), "obj").localPosition;
  const scoop = css(await where(page, "obj"));
  const pile = css(await point(page, -5.6, -2.2));
  const empty = css([640, 60]);
  // A first finger on empty sky; a second one drags the scoop onto the pile.
  await touch("touchStart", [[...empty, 1]]);
  await touch("touchStart", [[...empty, 1], [...scoop, 2]]);
  for (let i = 1; i <= 10; ++i) {
    await touch("touchMove", [[...empty, 1], [scoop[0] + (pile[0] - scoop[0]) * i / 10, scoop[1] + (pile[1] - scoop[1]) * i / 10, 2]]);
    await new Promise((r) => setTimeout(r, 30));
  }
  await touch("touchEnd", [[...empty, 1]]);
  await touch("touchEnd", []);
  await new Promise((r) => setTimeout(r, 500));
  let s = await h.snapshot(page);
  assert.deepEqual(object(s, "obj").localPosition, home, "the second finger moved nothing");
  assert.equal(object(s, "Scene2").behaviours.find((b) => b.type === "s2").bowlcounter, 0);
  // With both lifted, one finger drags as ever.
  await touch("touchStart", [[...scoop, 3]]);
  for (let i = 1; i <= 10; ++i) {
    await touch("touchMove", [[scoop[0] + (pile[0] - scoop[0]) * i / 10, scoop[1] + (pile[1] - scoop[1]) * i / 10, 3]]);
    await new Promise((r) => setTimeout(r, 30));
  }
  await touch("touchEnd", []);
  await untilSnapshot(page, (s) => object(s, "Scene2").behaviours.find((b) => b.type === "s2").bowlcounter === 1,
    "the scoop to land");
  assert.deepEqual(errors, [], "console errors");
  await page.close();
});

test("a tablet's page: no zoom, scroll, selection or long-press menu; full screen asked on the first touch", async () => {
  const { page, errors } = await h.open(browser, `${url}?scene=Scene2`, { width: 844, height: 390 });
  await gameTime(page, 1);
  const style = await page.evaluate(() => {
    const b = getComputedStyle(document.body), c = getComputedStyle(document.getElementById("kiln"));
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    const select = new Event("selectstart", { bubbles: true, cancelable: true });
    return {
      touch: [b.touchAction, c.touchAction], select: b.userSelect, overscroll: b.overscrollBehavior,
      viewport: document.querySelector('meta[name="viewport"]').content,
      menuShown: document.getElementById("kiln").dispatchEvent(menu),
      selected: document.body.dispatchEvent(select),
    };
  });
  assert.deepEqual(style.touch, ["none", "none"]);
  assert.equal(style.select, "none");
  assert.match(style.overscroll, /none/);
  assert.match(style.viewport, /user-scalable=no/);
  assert.equal(style.menuShown, false, "the long-press menu is refused");
  assert.equal(style.selected, false, "selection is refused");
  assert.equal(await page.evaluate(() => Module.kilnScreen.fullscreen), "not asked");
  await page.touchscreen.tap(422, 195);
  await page.waitForFunction(() => Module.kilnScreen.fullscreen !== "not asked" && Module.kilnScreen.landscape !== "not asked");
  const asked = await page.evaluate(() => ({ ...Module.kilnScreen, now: !!document.fullscreenElement }));
  // Headless Chromium gives full screen; a desktop browser has no landscape to lock, and says so.
  assert.equal(asked.fullscreen, "granted");
  assert.ok(asked.now);
  assert.match(asked.landscape, /locked|refused|not offered/);
  const t = await page.evaluate(() => Module.kilnState.time);
  await gameTime(page, t + 0.5);  // and it plays on
  assert.deepEqual(errors, [], "console errors");
  await page.close();
});

test("a hidden page holds game time and every sound, and goes on without a jump", async () => {
  const { page, errors } = await h.open(browser, url, { width: W, height: H });
  await gameTime(page, 2);
  assert.ok(object(await h.snapshot(page), "bgsound").audio.playing, "the music plays");
  assert.equal(await page.evaluate(() => Module.kilnAudioState()), "running");
  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden);
  const hidden = await page.evaluate(() => ({ t: Module.kilnState.time, audio: Module.kilnAudioState() }));
  assert.equal(hidden.audio, "suspended", "the music stops with the page");
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await page.evaluate(() => Module.kilnState.time), hidden.t, "game time holds");
  await page.bringToFront();
  await page.waitForFunction(() => !document.hidden);
  const back = await page.evaluate(() => ({ t: Module.kilnState.time, frame: Module.kilnState.frame }));
  await h.until(page, (f) => Module.kilnState.frame >= f + 3, back.frame);
  const after = await page.evaluate(() => ({ t: Module.kilnState.time, audio: Module.kilnAudioState() }));
  assert.ok(after.t - hidden.t < 0.5, `game time went on by ${(after.t - hidden.t).toFixed(3)} s, not the time away`);
  assert.equal(after.audio, "running");
  await other.close();
  assert.deepEqual(errors, [], "console errors");
  await page.close();
});

test("every sound decodes in the page at its own length, so loops have no gap", async () => {
  const { page, errors } = await h.open(browser, `${url}?scene=Scene2&fps=60&seconds=1`, { width: W, height: H });
  await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.stopped);
  const manifest = JSON.parse(fs.readFileSync(path.join(h.root, "assets", "sounds", "manifest.json"), "utf8"));
  const names = Object.keys(manifest.clips);
  const lengths = await page.evaluate(async (names) => {
    const ctx = new OfflineAudioContext(1, 1, 22050), out = {};
    for (const n of names) {
      const bytes = Module.FS.readFile(`/built/sounds/${n}.mp3`);
      out[n] = (await ctx.decodeAudioData(bytes.slice().buffer)).duration;
    }
    return out;
  }, names);
  for (const n of names) assert.ok(near(lengths[n], manifest.clips[n].seconds, 0.002), `${n}: ${lengths[n]} s`);
  assert.deepEqual(errors, [], "console errors");
  await page.close();
});

test("a damaged store is kept aside, and the game starts as a first play", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: W, height: H });
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.evaluateOnNewDocument(() => {
    if (!sessionStorage.getItem("seeded")) {
      sessionStorage.setItem("seeded", "1");
      localStorage.clear();
      localStorage.setItem("kiln:prefs", "not a store\n");
    }
  });
  await page.goto(url);
  await gameTime(page, 4.5);
  const s = await h.snapshot(page);
  assert.ok(object(s, "PrivacyPopup").active, "the panel is up again");
  assert.deepEqual(s.prefs, {});
  assert.equal(await page.evaluate(() => localStorage.getItem("kiln:prefs.damaged")), "not a store\n");
  assert.equal(await page.evaluate(() => localStorage.getItem("kiln:prefs")), null);
  assert.equal(errors.length, 1, errors.join("\n"));
  assert.match(errors[0], /prefs file .* is damaged/);
  await page.close();
});

// Every level of the game, started from the address as a tester would.
const levels = fs.readdirSync(path.join(h.root, "assets", "scenes"))
  .filter((f) => /^Scene\d+\.json$/.test(f)).map((f) => f.replace(/\.json$/, "")).sort();
test("every level starts in the page and plays with no console error", async () => {
  assert.ok(levels.length >= 1);
  for (const level of levels) {
    const { page, errors } = await h.open(browser, `${url}?scene=${level}&fps=60&seconds=3`, { width: W, height: H });
    await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.stopped);
    const s = await h.snapshot(page);
    assert.equal(s.scene, level);
    assert.ok(await page.evaluate(() => Module.kilnState.items) >= 5, `${level}: hardly anything drawn`);
    assert.deepEqual(errors, [], `${level}: console errors`);
    await page.close();
  }
});

// Game time follows real time whatever the step: ?fps=1 takes one step a
// second (a step across many display frames), ?fps=1000 many steps to each
// frame, and with no step given the game follows the display's frames.
test("game time follows real time at any step", async () => {
  for (const fps of [1, 1000, 0]) {
    const { page, errors } = await h.open(browser, `${url}?scene=Scene2${fps ? `&fps=${fps}` : ""}`, { width: W, height: H });
    await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.time > 0);
    const read = () => page.evaluate(() => ({ wall: performance.now(), t: Module.kilnState.time, steps: Module.kilnState.frame }));
    const a = await read();
    await new Promise((r) => setTimeout(r, 3000));
    const b = await read();
    const real = (b.wall - a.wall) / 1000, game = b.t - a.t;
    const step = fps ? 1 / fps : 0;
    assert.ok(Math.abs(game - real) <= step + 0.35, `fps=${fps}: ${game.toFixed(3)} s of game time in ${real.toFixed(3)} s`);
    if (fps) assert.ok(Math.abs(b.steps - a.steps - game * fps) <= 1, `fps=${fps}: ${b.steps - a.steps} steps in ${game} s`);
    assert.deepEqual(errors, [], `fps=${fps}: console errors`);
    await page.close();
  }
});

test("options the game refuses are named on the page", async () => {
  const cases = [
    ["?scene=NoSuchLevel", /could not start: option --scene: no scene named "NoSuchLevel" \(the catalogue: .*Scene2/],
    ["?fps=abc", /could not start: option --fps: expected a whole number .*"abc"/],
  ];
  for (const [query, said] of cases) {
    const { page, errors } = await h.open(browser, url + query, { width: W, height: H });
    await h.until(page, () => getComputedStyle(document.getElementById("ended")).display !== "none");
    assert.match(await page.evaluate(() => document.getElementById("ended").textContent), said);
    assert.equal(errors.length, 1, errors.join("\n"));
    await page.close();
  }
});

test("the picture comes back when the browser takes WebGL away and gives it back", async () => {
  const { page, errors } = await h.open(browser, `${url}?scene=Scene2`, { width: W, height: H });
  await gameTime(page, 2);
  const before = await h.screen(page);
  await page.evaluate(() => {
    window.kilnLose = document.getElementById("kiln").getContext("webgl").getExtension("WEBGL_lose_context");
    window.kilnLose.loseContext();
  });
  const lostAt = await page.evaluate(() => Module.kilnState.time);
  await gameTime(page, lostAt + 0.5);  // the game goes on meanwhile
  await page.evaluate(() => window.kilnLose.restoreContext());
  const frame = await page.evaluate(() => Module.kilnState.frame);
  await h.until(page, (f) => Module.kilnState.frame > f + 10, frame);
  const after = await h.screen(page);
  // The backdrop is drawn again: most pixels are as before (the truck has moved on).
  let same = 0;
  for (let i = 0; i < before.length; i += 4) if (Math.abs(before[i] - after[i]) < 8) ++same;
  assert.ok(same / (before.length / 4) > 0.6, `only ${(100 * same / (before.length / 4)).toFixed(1)}% as before`);
  assert.ok(await page.evaluate(() => Module.kilnState.items) >= 5);
  assert.deepEqual(errors, [], "console errors");
  await page.close();
});
