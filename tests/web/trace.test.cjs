// The browser build's program under node plays level 1 with the autopilot, and
// its trace matches the native program's line for line (the real-time stamps
// aside, and the run's folders in messages: the browser's home is /home/web_user,
// its data folder is seen through /host).
//
// Usage: node --no-experimental-fetch tests/web/trace.test.cjs <native roadcrew> <site folder> [levels]
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [nativeBin, siteArg, levels = '1-1'] = process.argv.slice(2);
if (!nativeBin || !siteArg) {
  console.error('usage: trace.test.cjs <native roadcrew> <site folder> [levels]');
  process.exit(2);
}
const site = path.resolve(siteArg);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'roadcrew-web-trace-'));
const common = ['--headless', '--autopilot', '--levels', levels, '--quiet', '--trace-events', 'all'];

function run(what, command, args, options) {
  const r = spawnSync(command, args, { encoding: 'utf8', timeout: 20 * 60 * 1000, ...options });
  if (r.status !== 0) {
    console.error(`FAILED: the ${what} run ended with ${r.status === null ? r.signal : 'exit code ' + r.status}`);
    console.error((r.stdout || '') + (r.stderr || ''));
    process.exit(1);
  }
}

/// The trace's lines without their real-time stamps, the run's own folders named alike.
function lines(file, folders) {
  return fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.length).map((l) => {
    const j = JSON.parse(l);
    delete j.real;
    let text = JSON.stringify(j);
    for (const [folder, name] of folders) text = text.split(folder).join(name);
    return text;
  });
}

const nativeTrace = path.join(work, 'native.jsonl');
const webTrace = path.join(work, 'web.jsonl');
const t0 = Date.now();
run('native', path.resolve(nativeBin), [...common, '--data-dir', path.join(work, 'native-data'), '--trace', nativeTrace],
  { env: { ...process.env, HOME: path.join(work, 'home') } });
const t1 = Date.now();
// The web build reads its packed files from beside its script; the host's files are under /host.
run('web', process.execPath, ['--no-experimental-fetch', path.join(site, 'roadcrew.js'), ...common,
  '--data-dir', '/host' + path.join(work, 'web-data'), '--trace', '/host' + webTrace], { cwd: site });
const t2 = Date.now();

const a = lines(nativeTrace, [[path.join(work, 'native-data'), '<data>'], [path.join(work, 'home'), '<home>']]);
const b = lines(webTrace, [['/host' + path.join(work, 'web-data'), '<data>'], ['/home/web_user', '<home>']]);
let bad = 0;
for (let i = 0; i < Math.max(a.length, b.length) && bad < 5; ++i) {
  if (a[i] !== b[i]) {
    console.error(`line ${i + 1} differs:\n  native: ${a[i]}\n  web:    ${b[i]}`);
    ++bad;
  }
}
if (a.length < 10) {
  console.error(`FAILED: the native trace has only ${a.length} lines`);
  process.exit(1);
}
if (bad) {
  console.error(`FAILED: the traces differ (${a.length} native lines, ${b.length} web lines); files in ${work}`);
  process.exit(1);
}
const completed = a.filter((l) => l.includes('"kind":"flow"') && l.includes('LevelComplete')).length;
if (completed < 1) {
  console.error('FAILED: no level was completed in the trace');
  process.exit(1);
}
console.log(`web trace matches native: ${a.length} lines, levels ${levels} (native ${(t1 - t0) / 1000} s, ` +
  `web under node ${(t2 - t1) / 1000} s)`);
fs.rmSync(work, { recursive: true, force: true });
