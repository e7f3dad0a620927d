// Figures for the page in headless Chromium (scripts/bench-web): what a
// player downloads (each file as stored and as sent, compressed), how long
// from the navigation to the first drawn frame (plainly, and on an emulated
// mid-range phone: the CPU 4x slower, 1.6 Mbit/s down with 150 ms of
// latency, first with nothing cached and then warm, from the service
// worker), and how long a frame takes (engine and drawing, and the browser's
// frame interval) on the menu and in a busy level, also with the CPU throttled
// as on a slow phone. Not a test: it prints figures.
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const h = require("./harness.js");

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The figures this page is held to, and those it had before the work on its
// start and its size (2026-12-26, a quiet machine, the same emulation).
const AIMS = { cold: 8000, warm: 1500, frameMs: 4, longGapMs: 33, wasmKiB: 900 };
const EARLIER = { cold: 7818, warm: 2021, wasmKiB: 1389, scene8Ms: 2.08, scene8Over: "2 of 298" };
const versus = (now, aim, earlier, unit = " ms") =>
  `(aim <= ${aim}${unit}: ${now <= aim ? "ok" : "MISSED"}; before ${earlier}${unit})`;
const kib = (n) => (n / 1024).toFixed(0).padStart(6) + " KiB";
const firstFrame = (page) => h.until(page, () => window.Module && Module.kilnState && Module.kilnState.firstFrameMs > 0,
  undefined, 120000).then(() => page.evaluate(() => Module.kilnState.firstFrameMs));

// The phone: CPU and network as a mid-range phone on a slow mobile network.
async function phone(page) {
  const cdp = await page.target().createCDPSession();
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", {
    offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8,
  });
  return cdp;
}

// The machine's load, which every time here depends on.
const load = () => `load average ${os.loadavg().map((x) => x.toFixed(1)).join(" ")} on ${os.cpus().length} cores`;

(async () => {
  console.log(`start: ${load()}`);
  const { server, url } = await h.serve();
  const browser = await h.browser();
  try {
    // The page's files (tools/web_pack.py lists them in sw.js), by kind.
    const sw = fs.readFileSync(path.join(h.page_dir, "sw.js"), "utf8");
    const files = JSON.parse(/const FILES = (\[.*\]);/.exec(sw)[1]).concat(["sw.js"]);
    const sent = (f) => Math.min(...["", ".br", ".gz"].map((s) => path.join(h.page_dir, f + s))
      .filter((p) => fs.existsSync(p)).map((p) => fs.statSync(p).size));
    const kind = (f) => /\.(wasm|js)$/.test(f) && f !== "sw.js" && f !== "kiln-parts.js" ? "code" :
      f === "kiln-shell.data" ? "data: the shell (menu, loading)" : /\.data$/.test(f) ? "data: levels, voices" :
      /\.ttf$/.test(f) ? "font" : "page, manifest, icons, worker";
    const kinds = {};
    for (const f of files) {
      const k = (kinds[kind(f)] ||= { stored: 0, sent: 0 });
      k.stored += fs.statSync(path.join(h.page_dir, f)).size;
      k.sent += sent(f);
    }
    console.log("page download, by kind of file:        stored        sent");
    for (const [k, v] of Object.entries(kinds)) console.log(`  ${k.padEnd(34)} ${kib(v.stored)}  ${kib(v.sent)}`);
    const first = files.filter((f) => kind(f) !== "data: levels, voices" && f !== "sw.js");
    console.log(`  ${"before the first frame".padEnd(34)} ${kib(first.reduce((a, f) => a + fs.statSync(path.join(h.page_dir, f)).size, 0))}  ` +
      `${kib(first.reduce((a, f) => a + sent(f), 0))}`);
    const wasm = fs.statSync(path.join(h.page_dir, "kiln.wasm")).size / 1024;
    console.log(`kiln.wasm: ${wasm.toFixed(0)} KiB uncompressed ${versus(Math.round(wasm), AIMS.wasmKiB, EARLIER.wasmKiB, " KiB")}`);

    // Navigation to the first drawn frame, uncached, five loads.
    const firsts = [];
    for (let i = 0; i < 5; ++i) {
      const ctx = await browser.createBrowserContext();
      const page = await ctx.newPage();
      await page.goto(url);
      firsts.push(await firstFrame(page));
      await ctx.close();
    }
    console.log(`navigation to the first drawn frame, unthrottled: median ${median(firsts).toFixed(0)} ms ` +
      `(of ${firsts.map((x) => x.toFixed(0)).join(", ")})`);

    // The same on the phone: cold (nothing cached, no service worker), then
    // warm (the service worker holds every file), three of each.
    const cold = [], warm = [];
    for (let i = 0; i < 3; ++i) {
      const ctx = await browser.createBrowserContext();
      let page = await ctx.newPage();
      await phone(page);
      await page.goto(url);
      cold.push(await firstFrame(page));
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 180000, polling: 500 });
      await page.close();
      page = await ctx.newPage();
      await phone(page);
      await page.goto(url);
      warm.push(await firstFrame(page));
      await ctx.close();
    }
    console.log(`phone (CPU 4x slower, 1.6 Mbit/s, 150 ms), navigation to the first drawn frame:`);
    console.log(`  cold median ${median(cold).toFixed(0)} ms (of ${cold.map((x) => x.toFixed(0)).join(", ")}) ` +
      versus(Math.round(median(cold)), AIMS.cold, EARLIER.cold));
    console.log(`  warm median ${median(warm).toFixed(0)} ms (of ${warm.map((x) => x.toFixed(0)).join(", ")}) ` +
      versus(Math.round(median(warm)), AIMS.warm, EARLIER.warm));

    // Frame times over five seconds of play in real time.
    for (const [label, query] of [["menu (privacy panel)", ""], ["Scene2", "?scene=Scene2"], ["Scene8", "?scene=Scene8"]]) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 720 });
      await page.goto(url + query);
      await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.frame > 30);
      const a = await page.evaluate(() => ({ ...Module.kilnState, wall: performance.now() }));
      await new Promise((r) => setTimeout(r, 5000));
      const b = await page.evaluate(() => ({ ...Module.kilnState, wall: performance.now() }));
      const frames = b.frame - a.frame;
      const busy = (b.frameMs * b.frame - a.frameMs * a.frame) / frames;
      console.log(`${label.padEnd(22)} engine+draw ${busy.toFixed(2)} ms a frame, ` +
        `frame interval ${((b.wall - a.wall) / frames).toFixed(2)} ms (${(frames * 1000 / (b.wall - a.wall)).toFixed(1)} fps)`);
      await page.close();
    }

    // A slow phone: the CPU throttled four times (the DevTools protocol's
    // emulation) in the busiest levels. Engine and drawing per frame, and
    // every frame interval after the first second (aims: at most 4 ms, and
    // no frame over 33 ms).
    for (const [label, query] of [["Scene2, CPU 4x slower", "?scene=Scene2"], ["Scene8, CPU 4x slower", "?scene=Scene8"]]) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 720 });
      await page.goto(url + query);
      await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.frame > 30);
      await page.emulateCPUThrottling(4);
      await new Promise((r) => setTimeout(r, 1000));
      // Each display frame's interval, and each game frame's own engine and drawing time.
      await page.evaluate(() => {
        window.kilnIntervals = [];
        window.kilnFrameMs = [];
        let last = performance.now(), frame = Module.kilnState.frame;
        const tick = (t) => {
          window.kilnIntervals.push(t - last);
          last = t;
          if (Module.kilnState.frame !== frame) {
            frame = Module.kilnState.frame;
            window.kilnFrameMs.push(Module.kilnState.lastFrameMs);
          }
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      const a = await page.evaluate(() => ({ ...Module.kilnState }));
      await new Promise((r) => setTimeout(r, 5000));
      const b = await page.evaluate(() => ({ ...Module.kilnState }));
      const gaps = (await page.evaluate(() => window.kilnIntervals)).slice(1);
      const own = await page.evaluate(() => window.kilnFrameMs);
      await page.emulateCPUThrottling(1);
      const frames = b.frame - a.frame;
      const busy = (b.frameMs * b.frame - a.frameMs * a.frame) / frames;
      const sorted = [...gaps].sort((x, y) => x - y);
      const over = gaps.filter((g) => g > AIMS.longGapMs).length;
      const earlier = label.startsWith("Scene8") ? `; before ${EARLIER.scene8Ms} ms, ${EARLIER.scene8Over} over 33 ms` : "";
      console.log(`${label.padEnd(22)} engine+draw ${busy.toFixed(2)} ms a frame (longest ${Math.max(...own).toFixed(1)} ms), ` +
        `frame interval median ${median(gaps).toFixed(1)} ms, longest ${sorted[sorted.length - 1].toFixed(1)} ms, ` +
        `${over} of ${gaps.length} over 33 ms (aims <= ${AIMS.frameMs} ms a frame and none over 33 ms: ` +
        `${busy <= AIMS.frameMs && over === 0 ? "ok" : "MISSED"}${earlier})`);
      await page.close();
    }
    console.log(`end: ${load()}`);
  } finally {
    await h.close(browser);
    await server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
