// Figures for the page in headless Chromium (scripts/bench-web): what a
// player downloads, how long from the navigation to the first drawn frame,
// and how long a frame takes (engine and drawing, and the browser's frame
// interval) on the menu and in a busy level, also with the CPU throttled as
// on a slow phone. Not a test: it prints figures.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness.js");

const files = ["index.html", "page.js", "kiln.js", "kiln.wasm", "kiln.data", "kiln-data.js", "DejaVuSans-Bold.ttf"];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

(async () => {
  const { server, url } = await h.serve();
  const browser = await h.browser();
  try {
    const sizes = files.map((f) => fs.statSync(path.join(h.page_dir, f)).size);
    const total = sizes.reduce((a, b) => a + b, 0);
    console.log("page download, uncompressed:");
    files.forEach((f, i) => console.log(`  ${f.padEnd(22)} ${(sizes[i] / 1024).toFixed(0).padStart(6)} KiB`));
    console.log(`  ${"total".padEnd(22)} ${(total / 1024).toFixed(0).padStart(6)} KiB`);

    // Navigation to the first drawn frame, uncached, five loads.
    const firsts = [];
    for (let i = 0; i < 5; ++i) {
      const page = await browser.newPage();
      await page.setCacheEnabled(false);
      await page.goto(url);
      await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.firstFrameMs > 0);
      firsts.push(await page.evaluate(() => Module.kilnState.firstFrameMs));
      await page.close();
    }
    console.log(`navigation to first drawn frame: median ${median(firsts).toFixed(0)} ms ` +
      `(of ${firsts.map((x) => x.toFixed(0)).join(", ")})`);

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
      await page.evaluate(() => {
        window.kilnIntervals = [];
        let last = performance.now();
        const tick = (t) => { window.kilnIntervals.push(t - last); last = t; requestAnimationFrame(tick); };
        requestAnimationFrame(tick);
      });
      const a = await page.evaluate(() => ({ ...Module.kilnState }));
      await new Promise((r) => setTimeout(r, 5000));
      const b = await page.evaluate(() => ({ ...Module.kilnState }));
      const gaps = (await page.evaluate(() => window.kilnIntervals)).slice(1);
      await page.emulateCPUThrottling(1);
      const frames = b.frame - a.frame;
      const busy = (b.frameMs * b.frame - a.frameMs * a.frame) / frames;
      const sorted = [...gaps].sort((x, y) => x - y);
      const over = gaps.filter((g) => g > 33).length;
      console.log(`${label.padEnd(22)} engine+draw ${busy.toFixed(2)} ms a frame, ` +
        `frame interval median ${median(gaps).toFixed(1)} ms, longest ${sorted[sorted.length - 1].toFixed(1)} ms, ` +
        `${over} of ${gaps.length} over 33 ms`);
      await page.close();
    }
  } finally {
    await h.close(browser);
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
