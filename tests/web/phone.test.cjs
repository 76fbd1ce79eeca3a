// The browser build on a phone-sized, touch screen in headless Chromium:
//  1. the page loads and draws; taps go from the menu into level 1;
//  2. two fingers: one holds GAS, the other steers right, and the machine moves and turns;
//  3. under the tilt scheme, a device-motion event tilting the phone steers (right, then left);
//  4. the autopilot finishes level 1; after a reload level 2 is unlocked and opens from the menu.
// Every wait is on the game's own output or on the page's animation frames; the time limits are
// generous (minutes), as software WebGL on a busy machine draws a few frames a second.
//
// Usage: node tests/web/phone.test.cjs <site folder>   (the web build's build/web/site)
'use strict';
const path = require('path');
const { serve, launch, Game, phone } = require('./page.js');

const site = path.resolve(process.argv[2] || 'build/web/site');
const verbose = process.env.RC_WEB_TEST_VERBOSE === '1';
const started = Date.now();
function step(text) {
  console.log(`[${((Date.now() - started) / 1000).toFixed(1)} s] ${text}`);
}
function check(ok, what) {
  if (!ok) throw new Error('check failed: ' + what);
}

// Flow report lines: "   5.82 s  level 1".
const flow = (text) => new RegExp(`^ *[\\d.]+ s  ${text}$`);

/// From the menu into level `level`, closing the briefing and the instructions.
async function intoLevel(game, level) {
  await game.out.waitFor(flow('scene MainMenu'), 300);
  let mark = game.out.mark;
  await game.tap('Canvas/MainMenu/PlayButton');
  await game.out.waitFor(flow('mode selection'), 300, mark);
  mark = game.out.mark;
  await game.tap('Canvas/ModeSelection/Mode1Button');
  await game.out.waitFor(flow('level selection'), 300, mark);
  mark = game.out.mark;
  await game.tap(`Canvas/LevelSelection/Page1/Level${level}`);
  await game.out.waitFor(flow(`level ${level}`), 300, mark);
  step(`level ${level} started`);
}

async function closePanels(game) {
  await game.tap('Canvas/Briefing/OkButton');
  await game.tap('Canvas/InstructionPanel/OkButton');
}

/// Waits frame by frame (up to `seconds`) until the driven machine meets `wanted`; returns its last report.
async function vehicleUntil(game, wanted, seconds, what) {
  const until = Date.now() + seconds * 1000;
  let v = null;
  while (Date.now() < until) {
    v = await game.vehicle();
    if (v && wanted(v)) return v;
    await game.frames(2);
  }
  throw new Error(`${what}: not reached within ${seconds} s; last report ${JSON.stringify(v)}`);
}

/// A devicemotion event as a phone held in landscape reports it, tilted like a wheel by `degrees` (right +).
async function tilt(game, degrees) {
  await game.page.evaluate((deg) => {
    // Gravity on the screen, then into the device's axes for the screen's turn (see WebInput).
    const g = 9.80665;
    const a = deg * Math.PI / 180;
    const sx = Math.sin(a), sy = -Math.cos(a);
    const angle = (screen.orientation && screen.orientation.angle) || 0;
    const r = -angle * Math.PI / 180;
    const dx = sx * Math.cos(r) - sy * Math.sin(r), dy = sx * Math.sin(r) + sy * Math.cos(r);
    window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
      accelerationIncludingGravity: { x: -dx * g, y: -dy * g, z: 0 }, interval: 16,
    }));
  }, degrees);
}

async function main() {
  const server = await serve(site);
  const browser = await launch();
  try {
    const context = await browser.newContext(phone);
    // As on a phone that asks: the player refuses motion access at the first tap.
    await context.addInitScript(() => {
      if (typeof DeviceMotionEvent !== 'undefined') DeviceMotionEvent.requestPermission = () => Promise.resolve('denied');
    });
    const log = verbose ? (line) => console.log('   | ' + line) : null;
    const url = server.url + 'index.html?fullscreen=0';

    step('1. the page loads and draws');
    let game = await Game.open(context, url, log);
    await game.out.waitFor(/^roadcrew: first frame drawn$/, 300);
    await intoLevel(game, 1);
    await closePanels(game);

    step('2. two fingers: GAS held, steering right');
    const gas = await game.whenTouchable('Gas');
    const right = await game.whenTouchable('Right');
    const before = await game.vehicle();
    check(before !== null, 'a machine is driven in level 1');
    await game.fingerDown(1, gas);
    await game.frames(5);
    await game.fingerDown(2, right);
    const moving = await vehicleUntil(game, (v) => v.speed > 2 && v.steer > 3 && v.throttle > 0.5, 120,
      'speed above 2 km/h with the wheels turned right');
    const moved = Math.hypot(moving.x - before.x, moving.z - before.z);
    step(`   moving at ${moving.speed} km/h, steer ${moving.steer} deg, ${moved.toFixed(2)} m from the start`);
    check(moved > 0.2, `the machine moved (${moved} m)`);
    await game.fingerUp(2);
    await vehicleUntil(game, (v) => v.steer < 1 && v.throttle > 0.5, 120, 'wheels straight again while GAS stays held');
    await game.fingerUp(1);
    await vehicleUntil(game, (v) => v.throttle < 0.1, 120, 'GAS let go');

    step('3. tilt steering');
    let mark = game.out.mark;
    await game.tap('Canvas/HUD/PauseButton');
    await game.tap('Canvas/Pause/MainMenuButton');
    await game.out.waitFor(flow('scene MainMenu'), 300, mark);
    await game.tap('Canvas/MainMenu/SettingsButton');
    await game.whenShown('Canvas/SettingsPanel/TiltDenied');
    check(await game.locate('Canvas/SettingsPanel/NoTiltSensor') === 'none',
      'motion access refused: the settings say so, not that there is no sensor');
    await game.tap('Canvas/SettingsPanel/TiltButton');
    await game.tap('Canvas/SettingsPanel/CloseButton');
    mark = game.out.mark;
    await game.tap('Canvas/MainMenu/PlayButton');
    await game.out.waitFor(flow('mode selection'), 300, mark);
    await game.tap('Canvas/ModeSelection/Mode1Button');
    await game.tap('Canvas/LevelSelection/Page1/Level1');
    await game.out.waitFor(flow('level 1'), 300, mark);
    await closePanels(game);
    await tilt(game, 30);
    const tiltedRight = await vehicleUntil(game, (v) => v.steer > 3, 120, 'tilted right: wheels turn right');
    await tilt(game, -30);
    const tiltedLeft = await vehicleUntil(game, (v) => v.steer < -3, 120, 'tilted left: wheels turn left');
    step(`   steer ${tiltedRight.steer} deg tilted right, ${tiltedLeft.steer} deg tilted left`);
    await game.page.close();

    step('4. level 1 played to its end by the autopilot; a reload keeps level 2 unlocked');
    game = await Game.open(context, url + '&arg=--autopilot&arg=--levels&arg=1-1', log);
    await game.out.waitFor(flow('level complete'), 600);
    await game.out.waitFor(/^roadcrew: the run is over \(exit code 0\)$/, 300);
    await game.out.waitFor(/^roadcrew: progress kept in the browser storage$/, 60, game.out.lines.findIndex((l) => /the run is over/.test(l)));
    await game.page.close();
    game = await Game.open(context, url, log);
    await game.out.waitFor(/^roadcrew: first frame drawn$/, 300);
    await intoLevel(game, 2);
    await game.page.close();
    step('passed');
  } finally {
    await browser.close();
    server.stop();
  }
}

main().then(() => process.exit(0), (e) => {
  console.error('FAILED: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
