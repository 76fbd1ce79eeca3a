// Helpers for driving the browser build in Debian's Chromium through
// playwright-core: serving the site, launching the browser, reading the game's
// own output lines and touching the screen with fingers.
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const { chromium } = require('playwright-core');

/// Chromium from the setting RC_CHROMIUM or from PATH (Debian's package puts it at /usr/bin/chromium).
function findChromium() {
  if (process.env.RC_CHROMIUM) return process.env.RC_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (set RC_CHROMIUM)');
}

/// python3's http.server on 127.0.0.1 and a free port; resolves to { url, stop }.
function serve(siteDir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0', '--directory', siteDir],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    server.stdout.on('data', (d) => {
      text += String(d);
      const m = /port (\d+)/.exec(text);
      if (m) resolve({ url: `http://127.0.0.1:${m[1]}/`, stop: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error(`http.server ended (${code}) before it served: ${text}`)));
  });
}

async function launch() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

/// The game's console output, line by line, with waits for a line to come.
class GameOutput {
  constructor(page, log) {
    this.lines = [];
    this.waiters = [];
    this.log = log;
    page.on('console', (m) => this.add(m.text()));
    page.on('pageerror', (e) => this.add('pageerror: ' + e.message));
  }
  add(text) {
    for (const line of String(text).split('\n')) {
      this.lines.push(line);
      if (this.log) this.log(line);
    }
    this.waiters = this.waiters.filter((w) => !w.check());
  }
  /// The first line from index `from` on that matches; waits up to `seconds` for it.
  waitFor(pattern, seconds, from = 0) {
    return new Promise((resolve, reject) => {
      const waiter = {
        check: () => {
          for (let i = from; i < this.lines.length; ++i) {
            const m = pattern.exec(this.lines[i]);
            if (m) {
              clearTimeout(waiter.timer);
              resolve({ match: m, index: i });
              return true;
            }
          }
          return false;
        },
      };
      if (waiter.check()) return;
      waiter.timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error(`no output line matched ${pattern} within ${seconds} s; the last lines:\n  ` +
          this.lines.slice(-15).join('\n  ')));
      }, seconds * 1000);
      this.waiters.push(waiter);
    });
  }
  get mark() { return this.lines.length; }
}

/// The game in one page: its output, where its UI is, and fingers on its canvas.
class Game {
  constructor(page, output, cdp) {
    this.page = page;
    this.out = output;
    this.cdp = cdp;
    this.fingers = new Map(); // id -> {x, y}
  }
  static async open(context, url, log) {
    const page = await context.newPage();
    const output = new GameOutput(page, log);
    const cdp = await context.newCDPSession(page);
    await page.goto(url);
    return new Game(page, output, cdp);
  }
  /// Waits for one animation frame of the page (the game draws one frame in each).
  frame() {
    return this.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  }
  async frames(n) {
    for (let i = 0; i < n; ++i) await this.frame();
  }
  /// Asks the game where a UI element is: { x, y } in CSS pixels, 'none' or 'blocked'.
  async locate(elementPath) {
    const mark = this.out.mark;
    await this.page.evaluate((p) => Module.ccall('rc_web_locate', null, ['string'], [p]), elementPath);
    const escaped = elementPath.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const { match } = await this.out.waitFor(new RegExp(`^locate: ${escaped} (none|blocked|([-\\d.]+) ([-\\d.]+))$`), 60, mark);
    if (match[2] === undefined) return match[1];
    return { x: Number(match[2]), y: Number(match[3]) };
  }
  /// Asks `locate` frame by frame, up to `seconds` of the page's time, until `accepted(answer)`;
  /// returns that answer. `what` names the wait in the error.
  async whenLocated(elementPath, seconds, accepted, what) {
    const until = Date.now() + seconds * 1000;
    let last = '';
    while (Date.now() < until) {
      const at = await this.locate(elementPath);
      if (accepted(at)) return at;
      last = at;
      await this.frames(3);
    }
    throw new Error(`${elementPath} did not ${what} within ${seconds} s (last: ${last})`);
  }
  /// Waits until the element can be touched; returns where.
  whenTouchable(elementPath, seconds = 180) {
    return this.whenLocated(elementPath, seconds, (at) => typeof at === 'object', 'become touchable');
  }
  /// Waits until the element is shown, touchable or not (a text is never touchable).
  whenShown(elementPath, seconds = 60) {
    return this.whenLocated(elementPath, seconds, (at) => at !== 'none', 'show');
  }
  async touches(type) {
    const points = [...this.fingers.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id }));
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }
  async fingerDown(id, at) {
    this.fingers.set(id, { x: at.x, y: at.y });
    await this.touches('touchStart');
  }
  /// Lifts one finger (Chromium ends the touch points a touchEnd names; the others stay down).
  async fingerUp(id) {
    const p = this.fingers.get(id);
    this.fingers.delete(id);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ x: p.x, y: p.y, id }] });
  }
  /// One finger down and up on an element once it can be touched.
  async tap(elementPath) {
    const at = await this.whenTouchable(elementPath);
    await this.fingerDown(90, at);
    await this.frames(2);
    await this.fingerUp(90);
    await this.frame();
  }
  /// The machine the player drives now.
  async vehicle() {
    const mark = this.out.mark;
    await this.page.evaluate(() => Module.ccall('rc_web_report', null, [], []));
    const { match } = await this.out.waitFor(/^vehicle: (\S+) position (\S+) (\S+) (\S+) speed (\S+) km\/h steer (\S+) deg throttle (\S+)$|^vehicle: none$/, 60, mark);
    if (!match[1]) return null;
    return { path: match[1], x: Number(match[2]), y: Number(match[3]), z: Number(match[4]), speed: Number(match[5]),
      steer: Number(match[6]), throttle: Number(match[7]) };
  }
}

/// A landscape phone: 844 × 390 CSS pixels, touch, one device pixel per CSS pixel (software WebGL here).
const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

module.exports = { serve, launch, Game, GameOutput, findChromium, phone };
