// The page draws what the window draws: the menu, Scene2, the idle hint's
// hand over Scene2 and the keys' focus ring round its scoop at the same game time, stepped at a fixed 60 frames a
// second in both, compared pixel by pixel with the window's screenshot (SDL's
// offscreen driver). The two rasterisers smooth edges and letters a little
// differently, so a few edge and letter pixels may differ by more than the
// tolerance. The pictures of both are left in build-web/shots/.
"use strict";

const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { test, before, after } = require("node:test");
const h = require("./harness.js");

const kiln = process.env.KILN_BINARY || path.join(h.root, "build", "kiln");
const shots = path.join(h.page_dir, "shots");
// A pixel "differs" when a channel is off by more than this.
const kTolerance = 40;
// At most this share of the pixels may differ; the mean difference stays small.
const kMaxDiffering = 0.02, kMaxMean = 3;
// The store of a player who has confirmed the privacy panel.
const kConsented = "kiln-prefs 1\nConsentSet=1\nFirstTimeGamePlay=1\n";

let server, url, browser, tmp;
before(async () => {
  ({ server, url } = await h.serve());
  browser = await h.browser();
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), "kiln-shots-"));
  fs.mkdirSync(shots, { recursive: true });
});
after(async () => {
  if (browser) await h.close(browser);
  if (server) await server.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

// The window's picture of `scene` at game time `t`, as a PNG file; with
// `key`, that key ({at, name}) is pressed at game time key.at.
function window_shot(name, scene, t, prefs, key) {
  assert.ok(fs.existsSync(kiln), `${kiln} is missing: build the kiln target first (scripts/test does)`);
  const script = path.join(tmp, `${name}.play`), png = path.join(tmp, `${name}.png`), store = path.join(tmp, `${name}.prefs`);
  fs.writeFileSync(script, key ? `wait ${key.at}\nkey ${key.name}\n` : "# nothing: the game plays on its own\n");
  if (prefs) fs.writeFileSync(store, prefs);
  execFileSync(kiln, ["--scene", scene, "--fps", "60", "--script", script, "--seconds", String(key ? t - key.at : t),
    "--prefs", store, "--screenshot", String(t), png],
  { env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" }, stdio: ["ignore", "ignore", "pipe"] });
  return png;
}

// The page's picture of `scene` at game time `t`, compared in the page with
// the window's PNG: {differing, mean, max}, and the same over the rectangle
// that the object `focus` covers from its point (x0, y0, x1, y1 in logical
// pixels) when given, as {focus: {differing, mean, max}}. Saves the page's
// picture as PNG.
async function compare(name, scene, t, prefs, reference, focus, key) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  // Each case starts from its own store: the one given, or none.
  await page.evaluateOnNewDocument((p) => {
    if (p) localStorage.setItem("kiln:prefs", p);
    else localStorage.removeItem("kiln:prefs");
  }, prefs);
  await page.goto(`${url}?scene=${scene}&fps=60&seconds=${t}`);
  if (key) {
    // The page runs on real time: the key goes in once its moment has come
    // (a frame or two late, which the picture does not show).
    await h.until(page, (at) => window.Module && Module.kilnState && Module.kilnState.time >= at, key.at);
    await page.keyboard.press(key.dom);
  }
  await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.stopped);
  const png = "data:image/png;base64," + fs.readFileSync(reference).toString("base64");
  const result = await page.evaluate(async (png, tolerance, focus) => {
    const p = Module._kiln_web_screen();
    const mine = new Uint8ClampedArray(Module.HEAPU8.subarray(p, p + 1280 * 720 * 4));
    const img = await createImageBitmap(await (await fetch(png)).blob(), { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const c = new OffscreenCanvas(1280, 720);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const theirs = g.getImageData(0, 0, 1280, 720).data;
    const diff = (x0, y0, x1, y1) => {
      let differing = 0, sum = 0, max = 0, n = 0;
      for (let y = Math.max(0, y0); y < Math.min(720, y1); ++y)
        for (let x = Math.max(0, x0); x < Math.min(1280, x1); ++x, ++n) {
          const i = (y * 1280 + x) * 4;
          let d = 0;
          for (let k = 0; k < 3; ++k) d = Math.max(d, Math.abs(mine[i + k] - theirs[i + k]));
          sum += d;
          max = Math.max(max, d);
          if (d > tolerance) ++differing;
        }
      return { differing: differing / n, mean: sum / n, max };
    };
    const all = diff(0, 0, 1280, 720);
    let around = null;
    if (focus) {
      const at = JSON.parse(Module.ccall("kiln_web_where", "string", ["string"], [focus.name]));
      const [x, y] = at.map(Math.round);
      const snap = JSON.parse(Module.UTF8ToString(Module._kiln_web_snapshot()));
      const o = snap.objects.find((o) => o.name === focus.name);
      const alpha = o && o.sprite ? o.sprite.color[3] : 0;
      around = { at, alpha, ...diff(x + focus.x0, y + focus.y0, x + focus.x1, y + focus.y1) };
    }
    g.putImageData(new ImageData(mine, 1280, 720), 0, 0);
    const blob = await c.convertToBlob({ type: "image/png" });
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return { ...all, focus: around, png: btoa(s), time: Module.kilnState.time };
  }, png, kTolerance, focus);
  fs.writeFileSync(path.join(shots, `web-${name}.png`), Buffer.from(result.png, "base64"));
  await page.close();
  assert.deepEqual(errors, [], "console errors");
  return result;
}

const cases = [
  { name: "menu", scene: "scene1", t: 6, prefs: kConsented },
  { name: "privacy-panel", scene: "scene1", t: 5, prefs: null },
  { name: "scene2", scene: "Scene2", t: 5, prefs: kConsented },
  // The idle hint's hand on its way from the scoop to the pile: the hand is a
  // small part of the picture, so its own rectangle (it hangs below and to
  // the right of its fingertip) is held to the same bounds.
  { name: "scene2-hint", scene: "Scene2", t: 7.5, prefs: kConsented,
    focus: { name: "hinthand", x0: -8, y0: -8, x1: 96, y1: 120 } },
  // A key has been pressed: the focus ring round the scoop (the hand, which
  // a key sends away, does not show).
  { name: "scene2-focus", scene: "Scene2", t: 7, prefs: kConsented, key: { at: 6.2, name: "tab", dom: "Tab" },
    focus: { name: "focusring", x0: -100, y0: -56, x1: 100, y1: 56 } },
];
for (const c of cases) {
  test(`the page draws ${c.name} as the window does`, async (t) => {
    let reference;
    try {
      reference = window_shot(c.name, c.scene, c.t, c.prefs, c.key);
    } catch (e) {
      const why = String(e.stderr || e.message);
      if (/no display found|no window support/.test(why)) return t.skip("the window cannot open here: " + why.trim());
      throw e;
    }
    fs.copyFileSync(reference, path.join(shots, `window-${c.name}.png`));
    const r = await compare(c.name, c.scene, c.t, c.prefs, reference, c.focus, c.key);
    const report = (what, d) =>
      `${what}: ${(d.differing * 100).toFixed(2)}% of pixels beyond ${kTolerance}, mean ${d.mean.toFixed(2)}, max ${d.max}`;
    t.diagnostic(report(c.name, r));
    assert.ok(Math.abs(r.time - c.t) < 1 / 60, `stopped at ${r.time} s`);
    assert.ok(r.differing <= kMaxDiffering && r.mean <= kMaxMean, report(c.name, r));
    if (c.focus) {
      const what = `${c.name}, around "${c.focus.name}" at ${r.focus && r.focus.at}`;
      assert.ok(r.focus, `${c.focus.name} is not in the page's scene`);
      assert.ok(r.focus.alpha >= 0.99, `${c.focus.name} does not show (alpha ${r.focus.alpha})`);
      t.diagnostic(report(what, r.focus));
      assert.ok(r.focus.differing <= kMaxDiffering * 2 && r.focus.mean <= kMaxMean * 2, report(what, r.focus));
    }
  });
}
