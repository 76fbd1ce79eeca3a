// The browser build's first frame in headless Chromium (software WebGL 2 here):
// from navigation to the game's "first frame drawn" line and to the main menu,
// in a fresh browser context each time (nothing cached), on a landscape phone
// screen. Prints each run and the mean.
// Usage: node bench/web-first-frame.cjs [site folder] [runs]   (build it with cmake --preset web first)
'use strict';
const path = require('path');
const { serve, launch, Game, phone } = require(path.join(__dirname, '..', 'tests', 'web', 'page.js'));

(async () => {
  const site = path.resolve(process.argv[2] || 'build/web/site');
  const runs = Number(process.argv[3] || 5);
  const server = await serve(site);
  const browser = await launch();
  const first = [], menu = [];
  try {
    for (let i = 0; i < runs; ++i) {
      const context = await browser.newContext(phone);
      const t0 = Date.now();
      const game = await Game.open(context, server.url + 'index.html?fullscreen=0');
      await game.out.waitFor(/^roadcrew: first frame drawn$/, 120);
      first.push((Date.now() - t0) / 1000);
      await game.out.waitFor(/^ *[\d.]+ s  scene MainMenu$/, 120);
      menu.push((Date.now() - t0) / 1000);
      await context.close();
      console.log(`run ${i + 1}: first frame ${first[i].toFixed(2)} s, main menu ${menu[i].toFixed(2)} s after navigation`);
    }
  } finally {
    await browser.close();
    server.stop();
  }
  const mean = (a) => (a.reduce((s, x) => s + x, 0) / a.length).toFixed(2);
  console.log(`mean: first frame ${mean(first)} s, main menu ${mean(menu)} s (the splash scene waits 2.5 s of game time)`);
})().catch((e) => { console.error(e); process.exit(1); });
