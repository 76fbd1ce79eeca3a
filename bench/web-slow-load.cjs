// The browser build's page over a phone's network: the site served locally and
// the link slowed down by the browser (download KBPS kilobits a second, LATENCY
// ms a request), in headless Chromium on a landscape phone screen. Prints when
// the loading bar moved and when the first frame was drawn; with a folder as
// third argument, saves a picture of the page each half second until then
// (that is how the loading screen can be looked at).
// Usage: node bench/web-slow-load.cjs [site folder] [KBPS] [picture folder]
//        (default: build/web/site, 4000 kbit/s, no pictures; LATENCY=150)
'use strict';
const fs = require('fs');
const path = require('path');
const { serve, launch, phone } = require(path.join(__dirname, '..', 'tests', 'web', 'page.js'));

(async () => {
  const site = path.resolve(process.argv[2] || 'build/web/site');
  const kbps = Number(process.argv[3] || 4000);
  const shots = process.argv[4];
  const latency = Number(process.env.LATENCY || 150);
  if (shots) fs.mkdirSync(shots, { recursive: true });
  const server = await serve(site);
  const browser = await launch();
  try {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency,
      downloadThroughput: kbps * 1000 / 8, uploadThroughput: kbps * 1000 / 8 / 4 });
    let firstFrame = null;
    const t0 = Date.now();
    page.on('console', (m) => {
      if (!firstFrame && /^roadcrew: first frame drawn$/.test(m.text())) firstFrame = (Date.now() - t0) / 1000;
    });
    await page.goto(server.url + 'index.html?fullscreen=0', { waitUntil: 'commit' });
    const seen = new Set();
    for (let i = 0; !firstFrame && i < 600; ++i) {
      const fill = await page.evaluate(() => {
        const f = document.getElementById('fill');
        return f ? f.style.width : '';
      }).catch(() => '');
      const t = ((Date.now() - t0) / 1000).toFixed(1);
      if (fill && !seen.has(fill)) {
        seen.add(fill);
        console.log(`${t} s  loading bar ${fill}`);
      }
      if (shots && i % 5 === 0) await page.screenshot({ path: path.join(shots, `loading-${t}s.png`) });
      await new Promise((r) => setTimeout(r, 100));
    }
    console.log(`first frame ${firstFrame === null ? 'not drawn within a minute' : firstFrame.toFixed(2) + ' s'}` +
      ` after navigation at ${kbps} kbit/s, ${latency} ms latency`);
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
