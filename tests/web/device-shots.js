// The page's pictures on a phone's and a tablet's viewport, for the README
// (docs/screenshots/web-phone-*.png, web-tablet-*.png): the menu on a phone
// in landscape (844x390), Scene2 on a tablet (1024x768), both with touch, as
// the browser shows them, letterbox and all. Not a test:
// scripts/web-screenshots runs it after building the page.
"use strict";

const path = require("node:path");
const h = require("./harness.js");

const out = path.join(h.root, "docs", "screenshots");
const kConsented = "kiln-prefs 1\nConsentSet=1\nFirstTimeGamePlay=1\n";

(async () => {
  const { server, url } = await h.serve();
  const browser = await h.browser();
  try {
    const shots = [
      ["web-phone-menu.png", 844, 390, "?fps=60&seconds=6", kConsented],
      ["web-tablet-scene2.png", 1024, 768, "?scene=Scene2&fps=60&seconds=7", kConsented],
    ];
    for (const [name, width, height, query, prefs] of shots) {
      const page = await browser.newPage();
      await page.setViewport({ width, height, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
      await page.evaluateOnNewDocument((p) => {
        localStorage.clear();
        if (p) localStorage.setItem("kiln:prefs", p);
      }, prefs);
      await page.goto(url + query);
      await h.until(page, () => window.Module && Module.kilnState && Module.kilnState.stopped, undefined, 60000);
      await page.screenshot({ path: path.join(out, name) });
      console.log(`${name}: ${width}x${height}`);
      await page.close();
    }
  } finally {
    await h.close(browser);
    await server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
