// Plays the page like a player in headless Chromium through the DevTools protocol: clicks and touches
// at design points, the browser's back button, and screenshots of the tab.
//
//   node --experimental-websocket tests/web/play-page.mjs URL OUT_DIR STEPS_FILE [WIDTHxHEIGHT]
//
// Steps, one a line ('#' comments): wait SECONDS | click X Y | touch X Y | key Escape|Backspace | back | hide | show |
// shot NAME | eval JS | tabs (prints the address of every open tab) | saved (prints the settings file as
// IndexedDB holds it) | forget-saved (removes it from IndexedDB, as if its last copy never arrived) |
// reload | navigate URL | wait-for JS (until it is true, at most 120 s) | installable (prints what Chromium
// says of the manifest and of installing the page) | post PATH (an empty POST to the page's server, which
// the test's server takes as a command: going offline, publishing a new build). hide and show tell the page it was hidden or shown again (a headless tab never is). X Y are design points (640 x 1096, origin bottom-left), mapped through the
// letterbox the game draws in the window. The console goes to standard output.
import { createRequire } from 'node:module';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [url, outDir, stepsFile, size = '540x960'] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
mkdirSync(outDir, { recursive: true });
const profile = mkdtempSync(join(tmpdir(), 'chalk-page-'));
const chromium = spawn(process.env.CHROMIUM || 'chromium', [
  '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run', '--remote-debugging-port=0',
  `--user-data-dir=${profile}`, `--window-size=${width},${height}`, '--autoplay-policy=no-user-gesture-required',
  'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });

const endpoint = await new Promise((resolve, reject) => {
  let text = '';
  chromium.stderr.on('data', (d) => {
    text += d;
    const m = text.match(/DevTools listening on (ws:\S+)/);
    if (m) resolve(m[1]);
  });
  chromium.on('exit', () => reject(new Error('chromium ended: ' + text)));
});

// Node 21 and later have WebSocket built in, Node 20 behind --experimental-websocket (the caller passes it
// where it exists); an older Node takes it from Debian's node-ws.
// (through require, which looks in NODE_PATH).
const WebSocketClass = globalThis.WebSocket ?? createRequire(import.meta.url)('ws');
const ws = new WebSocketClass(endpoint);
await new Promise((r) => ws.addEventListener('open', r));
let nextId = 1;
const pending = new Map();
const listeners = [];
ws.addEventListener('message', (e) => {
  const msg = JSON.parse(e.data);
  if (msg.id && pending.has(msg.id)) {
    const { resolve, reject } = pending.get(msg.id);
    pending.delete(msg.id);
    msg.error ? reject(new Error(JSON.stringify(msg.error))) : resolve(msg.result);
  } else if (msg.method) listeners.forEach((f) => f(msg));
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  ws.send(JSON.stringify({ id, method, params, sessionId }));
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
const page = (method, params) => send(method, params, sessionId);
listeners.push((msg) => {
  if (msg.method === 'Runtime.consoleAPICalled' && msg.sessionId === sessionId)
    console.log(msg.params.args.map((a) => a.value ?? a.description).join(' '));
  if (msg.method === 'Runtime.exceptionThrown') console.log('exception: ' + JSON.stringify(msg.params.exceptionDetails));
});
await page('Runtime.enable');
await page('Page.enable');
await page('Emulation.setDeviceMetricsOverride', {
  width, height, deviceScaleFactor: Number(process.env.CHALK_PAGE_DPR || 1), mobile: process.env.CHALK_PAGE_DPR > 1 });
// A touch screen as well as a mouse, so both kinds of finger reach the game.
await page('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
await page('Page.navigate', { url });

const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));
const evaluate = async (expression) =>
  (await page('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true })).result.value;
// Design point -> CSS pixel of the window, through the letterboxed 640 x 1096 area.
function toWindow(x, y) {
  const scale = Math.min(width / 640, height / 1096);
  const left = (width - 640 * scale) / 2, top = (height - 1096 * scale) / 2;
  return { x: left + x * scale, y: top + (1096 - y) * scale };
}
async function click(x, y) {
  const p = toWindow(x, y);
  for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased']) {
    await page('Input.dispatchMouseEvent', { type, x: p.x, y: p.y, button: 'left', clickCount: 1 });
    await sleep(0.05);
  }
}
async function touch(x, y) {
  const p = toWindow(x, y);
  await page('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y }] });
  await sleep(0.05);
  await page('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

const steps = readFileSync(stepsFile, 'utf8').split('\n').map((l) => l.replace(/#.*/, '').trim()).filter(Boolean);
for (const line of steps) {
  const [cmd, ...args] = line.split(/\s+/);
  if (cmd === 'wait') await sleep(Number(args[0]));
  else if (cmd === 'click') await click(Number(args[0]), Number(args[1]));
  else if (cmd === 'touch') await touch(Number(args[0]), Number(args[1]));
  else if (cmd === 'key') {
    const codes = { Escape: 27, Backspace: 8 };
    for (const type of ['keyDown', 'keyUp'])
      await page('Input.dispatchKeyEvent', { type, key: args[0], code: args[0], windowsVirtualKeyCode: codes[args[0]] });
  } else if (cmd === 'back') await evaluate('history.back()');
  else if (cmd === 'hide' || cmd === 'show')
    await evaluate(`for (const [name, value] of [['hidden', ${cmd === 'hide'}], ['visibilityState', '${cmd === 'hide' ? 'hidden' : 'visible'}']])
        Object.defineProperty(document, name, { value, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));`);
  else if (cmd === 'saved') {
    console.log('saved: ' + JSON.stringify(await evaluate(`new Promise((resolve) => {
      const open = indexedDB.open('/settings');
      open.onerror = () => resolve('no database');
      open.onsuccess = () => {
        const get = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').get('/settings/settings.txt');
        get.onerror = () => resolve('no file');
        get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : 'no file');
      };
    })`)));
  } else if (cmd === 'forget-saved') {
    await evaluate(`new Promise((resolve) => {
      const open = indexedDB.open('/settings');
      open.onsuccess = () => {
        const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
        tx.objectStore('FILE_DATA').delete('/settings/settings.txt');
        tx.oncomplete = () => resolve(true);
      };
    })`);
  } else if (cmd === 'reload') {
    await page('Page.reload', { ignoreCache: false });
  } else if (cmd === 'navigate') {
    await page('Page.navigate', { url: new URL(args[0], url).href });
  } else if (cmd === 'wait-for') {
    const expression = args.join(' ');
    const until = Date.now() + 120000;
    let value = false;
    while (!value && Date.now() < until) {
      // A page that is navigating meanwhile answers nothing; ask again.
      value = await evaluate(`(async () => { try { return !!(${expression}); } catch (e) { return false; } })()`)
        .catch(() => false);
      if (!value) await sleep(0.25);
    }
    console.log('wait-for: ' + (value ? 'true' : 'timed out') + ': ' + expression);
  } else if (cmd === 'installable') {
    const manifest = await page('Page.getAppManifest');
    console.log('manifest: ' + JSON.stringify({ url: manifest.url, errors: manifest.errors }));
    const { installabilityErrors } = await page('Page.getInstallabilityErrors');
    console.log('installability: ' + JSON.stringify(installabilityErrors));
  } else if (cmd === 'post') {
    const response = await fetch(new URL(args[0], url), { method: 'POST' });
    console.log('post: ' + args[0] + ' ' + response.status);
  } else if (cmd === 'tabs') {
    const { targetInfos } = await send('Target.getTargets');
    for (const t of targetInfos.filter((t) => t.type === 'page')) console.log('tab: ' + t.url);
  } else if (cmd === 'eval') console.log('eval: ' + JSON.stringify(await evaluate(args.join(' '))));
  else if (cmd === 'shot') {
    // In CSS pixels, whatever the pixel ratio: enough to see each screen, and quick to compare.
    const ratio = Number(process.env.CHALK_PAGE_DPR || 1);
    const clip = { x: 0, y: 0, width, height, scale: 1 / ratio };
    const { data } = await page('Page.captureScreenshot', { format: 'png', clip });
    writeFileSync(join(outDir, args[0] + '.png'), Buffer.from(data, 'base64'));
  } else throw new Error('unknown step: ' + line);
}
const exited = new Promise((r) => chromium.once('exit', r));
await send('Browser.close').catch(() => chromium.kill());
await exited;
ws.close();
// Chromium's helper processes may still be leaving files behind; the profile is only scratch.
try {
  rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
} catch (e) {
  console.error('note: could not remove ' + profile + ': ' + e.message);
}
