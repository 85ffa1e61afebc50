#!/usr/bin/env node
// The live panel in a real browser: `panelhost serve`, Debian's chromium
// driven by playwright-core. With the Torvane panel it checks that the page
// shows the host's own pictures pixel for pixel (the host's snapshot and
// `panelhost render` of the same tokens), that a click and a held repeat reach
// the autopilot, hover (cursor and tooltip, panel scaled), night, token edits
// and their errors; with a panel that has levers, a drag that leaves the
// canvas. Recordings made in the page must replay with `panelhost run` to the
// trace the server printed. Reloaded many times in a row, the page still
// comes back live. The gauge author's tools: the panel fitted at two window
// sizes, the inspector, a plot, the shortcuts, the picture download and the
// aircraft picker with an aircraft maker's own panel.cfg.
//
//   node live_panel.js PANELHOST GAUGES_DIR PANEL_CFG [OUT_DIR [LEVER_PANEL_CFG]]
//
// PANEL_CFG is the Torvane panel, LEVER_PANEL_CFG one with the Ulmira throttle
// panel (default: panels/Ulmira/panel.cfg beside it). On failure it says what
// went wrong, saves a screenshot in OUT_DIR (default: the current folder) and
// exits 1.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, execFileSync } = require('node:child_process');

const CHROMIUM = '/usr/bin/chromium';
const SETUP = 'run scripts/setup (installs Debian\'s chromium and the test\'s node packages with npm ci)';
const WAIT_MS = 30000;  // the longest any one condition may take before the test gives up

const [panelhost, gaugesDir, panelCfg, outDir = process.cwd(), leverArg] = process.argv.slice(2);
if (!panelhost || !gaugesDir || !panelCfg) {
  console.error('usage: node live_panel.js PANELHOST GAUGES_DIR PANEL_CFG [OUT_DIR [LEVER_PANEL_CFG]]');
  process.exit(2);
}
const panelsDir = path.dirname(path.dirname(path.resolve(panelCfg)));
const leverCfg = leverArg || path.join(panelsDir, 'Ulmira', 'panel.cfg');

function fail(message) {
  const e = new Error(message);
  e.expected = true;
  throw e;
}
const step = (what) => console.log(`- ${what}`);

// ---- what the project names ------------------------------------------------

// Token, key-event and flag names, read from the frame's own lists so the
// test follows them (`inline constexpr TYPE NAME = NUMBER;`).
function namesIn(...files) {
  const names = {};
  for (const file of files) {
    const text = fs.readFileSync(path.join(__dirname, '..', '..', 'frame', file), 'utf8');
    for (const m of text.matchAll(/inline constexpr \w+ (\w+) = (0x[0-9a-fA-F]+|\d+);/g)) names[m[1]] = Number(m[2]);
  }
  return new Proxy(names, {
    get: (t, name) => (name in t ? t[name] : fail(`frame/ no longer names ${String(name)}`)),
  });
}
const TOKEN = namesIn('tokens.h');
const KEY = namesIn('events.h');
const FLAG = namesIn('gauges.h');
const hex = (n) => `0x${n.toString(16)}`;

function describe(name) {
  return JSON.parse(execFileSync(panelhost, ['--gauges', gaugesDir, 'describe', name], { encoding: 'utf8' }));
}
const inBox = (b, x, y) => x >= b[0] && x < b[0] + b[2] && y >= b[1] && y < b[1] + b[3];
const children = (records) => records.mouse.filter((m) => m.type === 'child');

// ---- in the page ----------------------------------------------------------------

// Decodes a PNG (a URL, or base64 bytes) exactly as the page does and compares
// it with the canvas, pixel for pixel. Runs in the browser.
async function compareWithCanvas(source) {
  let blob;
  if (source.url) {
    const res = await fetch(source.url, { cache: 'no-store' });
    if (!res.ok) return { error: `${source.url}: ${res.status}` };
    blob = await res.blob();
  } else {
    const bin = atob(source.base64);
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    blob = new Blob([bytes], { type: 'image/png' });
  }
  const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const canvas = document.getElementById('panel');
  if (bitmap.width !== canvas.width || bitmap.height !== canvas.height) {
    return { error: `sizes differ: canvas ${canvas.width}x${canvas.height}, picture ${bitmap.width}x${bitmap.height}` };
  }
  const off = new OffscreenCanvas(bitmap.width, bitmap.height);
  const octx = off.getContext('2d', { willReadFrequently: true });
  octx.globalCompositeOperation = 'copy';
  octx.drawImage(bitmap, 0, 0);
  const want = octx.getImageData(0, 0, off.width, off.height).data;
  const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let differ = 0; let first = null;
  for (let i = 0; i < want.length; i += 4) {
    if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2] || want[i + 3] !== got[i + 3]) {
      if (!first) {
        const p = i / 4;
        first = { x: p % canvas.width, y: Math.floor(p / canvas.width),
          canvas: Array.from(got.slice(i, i + 4)), picture: Array.from(want.slice(i, i + 4)) };
      }
      differ++;
    }
  }
  return { differ, first };
}

function canvasRegion(r) {
  const c = document.getElementById('panel');
  return Array.from(c.getContext('2d').getImageData(r.x, r.y, r.width, r.height).data);
}
function regionChanged([r, before]) {
  const c = document.getElementById('panel');
  const now = c.getContext('2d').getImageData(r.x, r.y, r.width, r.height).data;
  return now.some((v, i) => v !== before[i]);
}
function canvasBrightness() {
  const c = document.getElementById('panel');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let sum = 0;
  for (let i = 0; i < d.length; i += 4) sum += d[i] + d[i + 1] + d[i + 2];
  return sum / (d.length / 4) / 3;
}
// The key events listed, newest first: [id text, value text].
function listedKeys() {
  return [...document.querySelectorAll('#keys li')].map((li) => [li.querySelector('.ki').textContent,
    li.querySelector('.kv').textContent]);
}

// ---- one server and one page on it -------------------------------------------------

class Live {
  static async open(browser, tmp, cfg, start, extraArgs = []) {
    const live = new Live();
    live.tmp = tmp;
    live.cfg = cfg;
    live.extraArgs = extraArgs;
    const startFile = path.join(tmp, `start-${path.basename(path.dirname(cfg))}.json`);
    fs.writeFileSync(startFile, JSON.stringify(start));
    live.startServer(startFile);
    const base = await live.url;
    console.log(`${path.relative(panelsDir, cfg)} served at ${base}`);
    const context = await browser.newContext({ viewport: { width: 1700, height: 900 }, deviceScaleFactor: 1,
      acceptDownloads: true });
    live.page = await context.newPage();
    live.pageErrors = [];
    live.page.on('pageerror', (e) => live.pageErrors.push(e.message));
    await live.page.goto(`${base}/`);
    await live.waitFor('the page live with a first picture', () => window.panelPage && window.panelPage.connected
      && window.panelPage.frame >= 0);
    live.panel = await live.get('/api/panel');
    const size = await live.page.evaluate(() => [document.getElementById('panel').width,
      document.getElementById('panel').height]);
    if (size[0] !== live.panel.width || size[1] !== live.panel.height) {
      fail(`the canvas is ${size[0]}x${size[1]}, the panel ${live.panel.width}x${live.panel.height}`);
    }
    return live;
  }

  startServer(tokensFile, port = 0) {
    this.tokensFile = tokensFile;
    const args = ['--gauges', gaugesDir, 'serve', '--panel', this.cfg, '--port', String(port), '--tokens', tokensFile,
      ...(this.extraArgs || [])];
    const child = spawn(panelhost, args, { cwd: this.tmp, stdio: ['ignore', 'pipe', 'pipe'] });
    this.child = child;
    let out = '';
    this.err = '';
    child.stderr.on('data', (d) => { this.err += d; });
    this.url = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(
        `panelhost serve printed no "Serving ... at URL" line in ${WAIT_MS / 1000} s; stdout: ${out} stderr: ${this.err}`)), WAIT_MS);
      child.stdout.on('data', (d) => {
        out += d;
        const m = /^Serving .* at (http:\/\/\S+?)\/? \(/m.exec(out);
        if (m) { clearTimeout(timer); resolve(m[1]); }
      });
      child.on('exit', (code, signal) => {
        clearTimeout(timer);
        reject(new Error(`panelhost serve ended (${signal || `exit ${code}`}) before serving; stderr: ${this.err}`));
      });
    });
    this.stopped = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  }

  async waitFor(what, fn, arg) {
    try {
      return await this.page.waitForFunction(fn, arg, { timeout: WAIT_MS, polling: 50 });
    } catch (e) {
      return fail(`${what}: not seen within ${WAIT_MS / 1000} s`);
    }
  }

  get(p) { return this.page.evaluate(async (u) => (await fetch(u, { cache: 'no-store' })).json(), p); }

  async post(p, body) {
    return this.page.evaluate(async ([u, b]) => {
      const res = await fetch(u, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(b) });
      return { status: res.status, body: await res.json().catch(() => null) };
    }, [p, body]);
  }

  async token(number) { return (await this.get('/api/panel')).tokens.find((t) => t.number === number).value; }

  gauge(name) {
    const g = this.panel.gauges.find((x) => x.name === name && x.built);
    return g || fail(`${path.basename(this.cfg)} has no built ${name}`);
  }

  // A panel point to page coordinates, through the canvas' box (zoom aware).
  toPage(p) {
    return this.page.evaluate(({ x, y }) => {
      const c = document.getElementById('panel');
      const r = c.getBoundingClientRect();
      const s = r.width / c.width;
      return { x: r.left + (x + 0.5) * s, y: r.top + (y + 0.5) * s };
    }, p);
  }

  tokenInput(number) { return this.page.locator(`#tokens tr[data-token="${number}"] input`); }

  async editToken(number, text) {
    await this.tokenInput(number).fill(text);
    await this.tokenInput(number).press('Enter');
    await this.waitFor(`the edit of token ${number} answered`, (n) => {
      const row = document.querySelector(`#tokens tr[data-token="${n}"]`);
      return !row.classList.contains('editing') || row.querySelector('.terror').textContent !== '';
    }, number);
    const error = await this.page.textContent(`#tokens tr[data-token="${number}"] .terror`);
    if (error) fail(`setting token ${number} to ${text} was refused: ${error}`);
  }

  async setPaused(on) {
    if ((await this.page.getAttribute('#pause', 'aria-pressed')) !== String(on)) await this.page.click('#pause');
    await this.waitFor(on ? 'paused' : 'running', (v) => document.getElementById('pause')
      .getAttribute('aria-pressed') === v, String(on));
    if ((await this.get('/api/panel')).paused !== on) fail(`the pause button did not ${on ? 'pause' : 'resume'} the server`);
  }

  // Paused, the picture changes only when the test steps. An edit of a token
  // the picture shows makes the next step send a picture, so the page has
  // caught up when it shows that frame.
  async settle(number, text) {
    await this.editToken(number, text);
    const frame = (await this.get('/api/panel')).frame + 1;
    await this.page.click('#step');
    await this.waitFor(`the page showing frame ${frame} after a step`, (f) => window.panelPage.frame >= f
      || !document.getElementById('toast').hidden, frame);
    const refused = await this.page.evaluate(() => !document.getElementById('toast').hidden
      && document.getElementById('toast').textContent);
    if (refused) fail(`the step was refused: ${refused}`);
    const now = (await this.get('/api/panel')).frame;
    if (now !== frame) fail(`one step ran the server to frame ${now}, not ${frame}`);
  }

  async expectSnapshot(what) {
    const r = await this.page.evaluate(compareWithCanvas, { url: '/api/snapshot.png' });
    if (r.error) fail(`${what}: ${r.error}`);
    if (r.differ) fail(`${what}: ${r.differ} pixels differ from /api/snapshot.png, first at ${JSON.stringify(r.first)}`);
  }

  // Records what `act` does in the page, downloads the scenario the page
  // offers, replays it with `panelhost run` and compares the traces.
  async recordAndReplay(act) {
    await this.page.click('#record');
    await this.waitFor('recording', () => document.getElementById('record').getAttribute('aria-pressed') === 'true');
    if (!(await this.get('/api/panel')).recording) fail('the record button did not start a recording');
    await this.waitFor('the restarted panel on the canvas', () => window.panelPage.connected);
    await act();
    await this.page.click('#record');
    await this.waitFor('the scenario offered', () => !document.getElementById('record-result').hidden);
    const downloading = this.page.waitForEvent('download', { timeout: WAIT_MS });
    await this.page.click('#record-download');
    const download = await downloading;
    const file = path.join(this.tmp, download.suggestedFilename());
    await download.saveAs(file);
    const command = await this.page.textContent('#record-cmd');
    if (command !== `panelhost run ${download.suggestedFilename()}`) {
      fail(`the page suggests "${command}" for ${download.suggestedFilename()}`);
    }
    const trace = await this.page.evaluate(async () => (await fetch('/api/record/trace', { cache: 'no-store' })).text());
    let replay;
    try {
      replay = execFileSync(panelhost, ['--gauges', gaugesDir, 'run', file],
        { cwd: this.tmp, encoding: 'utf8', maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (e) {
      fail(`panelhost run of the recording failed: ${e.stderr || e.message}`);
    }
    if (replay !== trace) {
      const a = replay.split('\n'); const b = trace.split('\n');
      let i = 0;
      while (i < a.length && i < b.length && a[i] === b[i]) i++;
      fail(`the replay differs from the recorded trace at line ${i + 1} (${a.length} and ${b.length} lines):\n`
        + `  replay:   ${(a[i] || '(end)').slice(0, 300)}\n  recorded: ${(b[i] || '(end)').slice(0, 300)}`);
    }
    return trace;
  }

  // Ctrl-C: the server must stop by itself, with exit status 0.
  async stopServer() {
    this.child.kill('SIGINT');
    const end = await Promise.race([this.stopped, new Promise((r) => setTimeout(() => r(null), WAIT_MS))]);
    if (!end) fail(`panelhost serve did not stop within ${WAIT_MS / 1000} s of SIGINT`);
    if (end.code !== 0) fail(`panelhost serve stopped with ${end.signal || `exit ${end.code}`}; stderr: ${this.err}`);
  }

  // The server stops and starts again on the same port; the page must say
  // so and come back by itself.
  async restartServer() {
    const port = new URL(await this.url).port;
    await this.stopServer();
    await this.waitFor('the page saying the server is gone', () => document.getElementById('conn').dataset.state === 'lost');
    const generation = await this.page.evaluate(() => window.panelPage.generation);
    this.startServer(this.tokensFile, port);
    await this.url;
    await this.waitFor('the page connected again', (g) => window.panelPage.generation > g && window.panelPage.connected
      && document.getElementById('conn').dataset.state === 'live', generation);
  }

  async stop() {
    if (this.pageErrors.length) fail(`the page threw: ${this.pageErrors.join('; ')}`);
    await this.stopServer();
    await this.page.context().close();
  }

  kill() { if (this.child && this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGKILL'); }
}

// ---- the Torvane panel: pictures, click, repeat, hover, night, tokens ------------------

async function torvane(live) {
  const { page } = live;
  const ap = live.gauge('Torvane_Autopilot');
  // Where the autopilot's controls are, from its own records: the HDG caption
  // is the icon lit by the heading hold; its button the area over it; the
  // heading knob is under the button, its right half increases.
  const records = describe('Torvane_Autopilot');
  const caption = records.elements.find((e) => e.kind === 'icon' && (e.sources || []).includes(TOKEN.AUTOPILOT_HEADING_HOLD));
  if (!caption) fail('Torvane_Autopilot has no icon lit by the heading hold');
  const bitmap = records.bitmaps.find((b) => b.id === caption.bitmap) || fail('the HDG caption has no bitmap');
  const areas = children(records);
  const hdgButton = areas.find((m) => inBox(m.box, caption.pos[0] + (bitmap.width >> 1), caption.pos[1] + (bitmap.height >> 1)));
  if (!hdgButton) fail('no mouse area over the HDG caption');
  const knobRight = areas.filter((m) => m.box[1] >= hdgButton.box[1] + hdgButton.box[3]
      && m.box[0] < hdgButton.box[0] + hdgButton.box[2] && m.box[0] + m.box[2] > hdgButton.box[0])
    .sort((a, b) => b.box[0] - a.box[0])[0] || fail('no knob area under the HDG button');
  const rect = (x, y, w, h) => ({ x: ap.x + x, y: ap.y + y, width: w, height: h });
  const captionRect = rect(caption.pos[0], caption.pos[1], bitmap.width, bitmap.height);
  const readoutRect = rect(hdgButton.box[0], 0, hdgButton.box[2], hdgButton.box[1]);  // above the button
  const centre = (b) => ({ x: ap.x + b[0] + (b[2] >> 1), y: ap.y + b[1] + (b[3] >> 1) });
  const HEADING = TOKEN.AUTOPILOT_SELECTED_HEADING;
  const keyHdg = hex(KEY.KEY_AP_HEADING_HOLD);
  const keyInc = hex(KEY.KEY_HEADING_BUG_INC);
  const click = async (p) => {
    const at = await live.toPage(p);
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.up();
  };

  step('reloaded 20 times in a row (more than the streams the server keeps), the page comes back live');
  // A reload issued just as the previous one commits can find Chromium between
  // documents ("Not attached to an active page"): the browser's race, not the
  // server's, so that one reload is issued again.
  const reload = async (options) => {
    for (let attempt = 0; ; attempt++) {
      try {
        return await page.reload(options);
      } catch (e) {
        if (attempt >= 5 || !/Not attached to an active page/.test(e.message)) throw e;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
  };
  for (let i = 0; i < 20; i++) await reload({ waitUntil: i % 2 ? 'commit' : 'load' });
  await live.waitFor('the page live again with a picture after the reloads',
    () => window.panelPage && window.panelPage.connected && window.panelPage.frame >= 0);

  step('paused, the canvas equals the host\'s snapshot pixel for pixel');
  await live.setPaused(true);
  await live.settle(HEADING, '97');
  await live.expectSnapshot('after a token edit and a step');
  if (Number(await live.tokenInput(HEADING).inputValue()) !== 97) fail('the heading token does not show 97');

  step('the canvas equals `panelhost render` of the same tokens');
  const tokens = {};
  for (const t of (await live.get('/api/panel')).tokens) tokens[t.number] = t.value;
  const stateFile = path.join(live.tmp, 'state.json');
  fs.writeFileSync(stateFile, JSON.stringify(tokens));
  const rendered = path.join(live.tmp, 'render.png');
  execFileSync(panelhost, ['--gauges', gaugesDir, 'render', '--panel', live.cfg, '--tokens', stateFile, '-o', rendered],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  const vsRender = await page.evaluate(compareWithCanvas, { base64: fs.readFileSync(rendered).toString('base64') });
  if (vsRender.error) fail(`against panelhost render: ${vsRender.error}`);
  if (vsRender.differ) {
    fail(`${vsRender.differ} pixels differ from panelhost render of the same tokens, first at ${JSON.stringify(vsRender.first)}`);
  }

  step('a bad token value shows the server\'s error and changes nothing');
  await live.tokenInput(HEADING).fill('fast');
  await live.tokenInput(HEADING).press('Enter');
  await live.waitFor('an error under the token', (n) => document.querySelector(`#tokens tr[data-token="${n}"] .terror`)
    .textContent.trim() !== '', HEADING);
  if ((await live.token(HEADING)) !== 97) fail(`a refused value changed the heading to ${await live.token(HEADING)}`);
  await live.tokenInput(HEADING).press('Escape');

  step('a click on HDG lights its caption and lists the key event');
  await live.setPaused(false);
  const unlit = await page.evaluate(canvasRegion, captionRect);
  await click(centre(hdgButton.box));
  await live.waitFor('the HDG caption lit (its pixels changed)', regionChanged, [captionRect, unlit]);
  await live.waitFor(`the key event ${keyHdg} listed`, (id) => document.querySelector('#keys .ki')
    && document.querySelector('#keys .ki').textContent === id, keyHdg);
  if ((await live.token(TOKEN.AUTOPILOT_HEADING_HOLD)) !== 1) fail('after the HDG click the heading hold is not 1');
  const named = await page.evaluate(() => [document.querySelector('#keys .kn').textContent,
    document.querySelector('#keys .kv').textContent]);
  if (named[0] !== 'KEY_AP_HEADING_HOLD' || named[1] !== '0') fail(`the key event is listed as ${JSON.stringify(named)}`);
  const tokenName = await page.textContent(`#tokens tr[data-token="${HEADING}"] .tname`);
  if (tokenName !== 'AUTOPILOT_SELECTED_HEADING') fail(`token ${HEADING} is listed as "${tokenName}"`);

  step('holding the knob\'s right half moves the heading readout; releasing it stops');
  const readoutBefore = await page.evaluate(canvasRegion, readoutRect);
  const knob = await live.toPage(centre(knobRight.box));
  await page.mouse.move(knob.x, knob.y);
  await page.mouse.down();
  await live.waitFor('the heading readout moving', regionChanged, [readoutRect, readoutBefore]);
  await live.waitFor('the heading token up by 2 or more', (n) => Number(document
    .querySelector(`#tokens tr[data-token="${n}"] input`).value) >= 99, HEADING);
  await page.mouse.up();
  await live.waitFor(`the key event ${keyInc} listed`, (id) => [...document.querySelectorAll('#keys .ki')]
    .some((e) => e.textContent === id), keyInc);
  await live.setPaused(true);
  const held = await live.token(HEADING);
  const stepped = await live.post('/api/step', { frames: 20 });
  if (stepped.status !== 200) fail(`POST /api/step answered ${stepped.status}: ${JSON.stringify(stepped.body)}`);
  if ((await live.token(HEADING)) !== held) fail(`after the release the heading went on from ${held}`);
  await live.settle(HEADING, String((held + 5) % 360));
  await live.expectSnapshot('after the click and the held knob');

  step('hovering shows the area\'s cursor and the gauge\'s tooltip (panel scaled to fit)');
  await page.selectOption('#zoom', 'fit');
  const scale = await page.evaluate(() => {
    const c = document.getElementById('panel');
    return c.getBoundingClientRect().width / c.width;
  });
  if (Math.abs(scale - 1) < 0.05) fail(`fitting the panel did not scale it (scale ${scale})`);
  const over = await live.toPage(centre(hdgButton.box));
  await page.mouse.move(over.x - 3, over.y);
  await page.mouse.move(over.x, over.y);
  await live.waitFor('a tooltip', () => !document.getElementById('tooltip').hidden
    && document.getElementById('tooltip').textContent.trim() !== '');
  const tip = await page.textContent('#tooltip');
  if (!records.mouse.some((m) => m.tooltip === tip)) fail(`the tooltip reads "${tip}", not the autopilot's`);
  await live.waitFor('the hand cursor over the HDG button', () => document.getElementById('panel').style.cursor === 'pointer');
  const overKnob = await live.toPage(centre(knobRight.box));
  await page.mouse.move(overKnob.x, overKnob.y);
  await live.waitFor('an up-arrow cursor over the knob\'s right half',
    () => document.getElementById('panel').style.cursor.includes('n-resize'));
  await page.mouse.move(2, 2);
  await live.waitFor('no tooltip off the panel', () => document.getElementById('tooltip').hidden);
  await page.selectOption('#zoom', '1');

  step('on a screen of pixel ratio 2 at 1:1 device pixels: the same picture, the same areas under the pointer');
  const hiDpi = await page.context().browser().newContext({ viewport: { width: 1400, height: 700 }, deviceScaleFactor: 2 });
  try {
    const second = await hiDpi.newPage();
    await second.goto(await live.url);
    const frame = (await live.get('/api/panel')).frame;
    await second.waitForFunction((f) => window.panelPage && window.panelPage.frame === f, frame, { timeout: WAIT_MS });
    await second.selectOption('#zoom', 'device');
    const r = await second.evaluate(compareWithCanvas, { url: '/api/snapshot.png' });
    if (r.error || r.differ) fail(`at pixel ratio 2: ${r.error || `${r.differ} pixels differ from the snapshot`}`);
    const at = await second.evaluate(({ x, y }) => {
      const c = document.getElementById('panel');
      const b = c.getBoundingClientRect();
      return { x: b.left + (x + 0.5) * b.width / c.width, y: b.top + (y + 0.5) * b.height / c.height, css: b.width };
    }, centre(knobRight.box));
    if (Math.abs(at.css - live.panel.width / 2) > 0.5) fail(`1:1 device pixels shows the panel ${at.css} CSS pixels wide`);
    await second.mouse.move(at.x, at.y);
    await second.waitForFunction(() => document.getElementById('panel').style.cursor.includes('n-resize'), null,
      { timeout: WAIT_MS }).catch(() => fail('at pixel ratio 2, no up-arrow cursor over the knob\'s right half'));
  } finally {
    await hiDpi.close();
  }

  step('night dims the picture, exactly as the host draws it');
  const day = await page.evaluate(canvasBrightness);
  await page.click('#night');
  await live.waitFor('the night button pressed', () => document.getElementById('night').getAttribute('aria-pressed') === 'true');
  if (!(await live.get('/api/panel')).night) fail('the night button did not reach the server');
  await live.settle(HEADING, '180');
  const night = await page.evaluate(canvasBrightness);
  if (!(night < day * 0.8)) fail(`night is not darker: mean brightness ${night.toFixed(1)} by night, ${day.toFixed(1)} by day`);
  await live.expectSnapshot('by night');
  await page.screenshot({ path: path.join(outDir, 'e2e-night.png') });
  await page.click('#night');
  await live.waitFor('day again', () => document.getElementById('night').getAttribute('aria-pressed') === 'false');
  await live.setPaused(false);
  await page.screenshot({ path: path.join(outDir, 'e2e-day.png') });

  step('a recording (click, held knob, token edit) replays with `panelhost run` to the same trace');
  const trace = await live.recordAndReplay(async () => {
    await click(centre(hdgButton.box));
    await live.waitFor(`the key event ${keyHdg} listed`, (id) => document.querySelector('#keys .ki')
      && document.querySelector('#keys .ki').textContent === id, keyHdg);
    const at = await live.toPage(centre(knobRight.box));
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await live.waitFor(`the key event ${keyInc} listed`, (id) => document.querySelector('#keys .ki').textContent === id, keyInc);
    await page.mouse.up();
    await live.editToken(HEADING, '270');
  });
  for (const id of [KEY.KEY_AP_HEADING_HOLD, KEY.KEY_HEADING_BUG_INC]) {
    if (!trace.includes(`"key":${id},`)) fail(`the recording's trace has no key event ${hex(id)}`);
  }
  console.log(`  ${trace.split('\n').length - 1} trace lines replayed identically`);
}

// ---- the gauge author's tools ------------------------------------------------------------

// Whether the whole canvas lies inside the stage's visible box, and the zoom.
function fitted() {
  const c = document.getElementById('panel');
  const r = c.getBoundingClientRect();
  const s = document.getElementById('stage-scroll').getBoundingClientRect();
  const option = document.querySelector('#zoom option[value="fit"]').textContent;
  return { inside: r.left >= s.left && r.top >= s.top && r.right <= s.right + 0.5 && r.bottom <= s.bottom + 0.5,
    zoom: document.getElementById('zoom').value, scale: r.width / c.width, width: c.width, deviceScale: r.width * devicePixelRatio / c.width,
    option, scrolls: document.getElementById('stage-scroll').scrollWidth > document.getElementById('stage-scroll').clientWidth };
}

async function workbench(live, browser) {
  const { page } = live;
  const ap = live.gauge('Torvane_Autopilot');
  const records = describe('Torvane_Autopilot');
  const caption = records.elements.find((e) => e.kind === 'icon' && (e.sources || []).includes(TOKEN.AUTOPILOT_HEADING_HOLD));
  const bitmap = records.bitmaps.find((b) => b.id === caption.bitmap);
  const hdgButton = children(records).find((m) => inBox(m.box, caption.pos[0] + (bitmap.width >> 1),
    caption.pos[1] + (bitmap.height >> 1)));
  const hdg = { x: ap.x + hdgButton.box[0] + (hdgButton.box[2] >> 1), y: ap.y + hdgButton.box[1] + (hdgButton.box[3] >> 1) };

  step('the page opens fitted: the whole panel shows at 1280x800 and 1920x1080, no larger than 100 %');
  for (const [width, height, ratio] of [[1280, 800, 1], [1920, 1080, 2]]) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio });
    try {
      const other = await context.newPage();
      await other.goto(await live.url);
      await other.waitForFunction(() => window.panelPage && window.panelPage.frame >= 0, null, { timeout: WAIT_MS });
      const f = await other.evaluate(fitted);
      if (f.zoom !== 'fit' || !f.inside || f.scrolls) fail(`at ${width}x${height} the panel is not fitted: ${JSON.stringify(f)}`);
      if (f.scale > 1.0001) fail(`at ${width}x${height} the fitted panel is enlarged (${f.scale})`);
      const stated = Number(/\((\d+) %\)/.exec(f.option)?.[1]);
      // Zooms are in CSS pixels, as 100 % is; the canvas covers whole device pixels.
      if (Math.abs(stated - 100 * f.scale) > 0.5) fail(`the zoom says "${f.option}", the canvas shows ${100 * f.scale} %`);
      if (Math.abs(f.deviceScale * f.width - Math.round(f.deviceScale * f.width)) > 0.01) {
        fail(`the fitted canvas covers ${f.deviceScale * f.width} device pixels`);
      }
      const pixels = await other.evaluate(compareWithCanvas, { url: '/api/snapshot.png' });
      if (pixels.error) fail(`at ${width}x${height}: ${pixels.error}`);
      // A point maps to the same panel pixel at this zoom and ratio.
      await other.keyboard.press('i');
      const at = await other.evaluate(({ x, y }) => {
        const c = document.getElementById('panel');
        const b = c.getBoundingClientRect();
        return { x: b.left + (x + 0.5) * b.width / c.width, y: b.top + (y + 0.5) * b.height / c.height };
      }, hdg);
      await other.mouse.move(at.x, at.y);
      await other.waitForFunction(() => document.querySelector('#inspector .insp-gauge')
        && document.querySelector('#inspector .insp-gauge').textContent === 'Torvane_Autopilot', null, { timeout: WAIT_MS })
        .catch(() => fail(`at ${width}x${height} the inspector does not name the autopilot under the HDG button`));
      await other.screenshot({ path: path.join(outDir, `e2e-fit-${width}x${height}.png`) });
    } finally {
      await context.close();
    }
  }

  step('the inspector names the HDG button\'s element and its token; pinned, it follows a click');
  await live.setPaused(false);
  await page.selectOption('#zoom', 'fit');
  await page.locator('#panel').focus();
  await page.keyboard.press('i');
  if ((await page.getAttribute('#inspect', 'aria-pressed')) !== 'true') fail('I did not turn the inspector on');
  const over = await live.toPage(hdg);
  await page.mouse.move(over.x - 2, over.y);
  await page.mouse.move(over.x, over.y);
  await live.waitFor('the inspector naming Torvane_Autopilot', () => document.querySelector('#inspector .insp-gauge')
    && document.querySelector('#inspector .insp-gauge').textContent === 'Torvane_Autopilot');
  const shown = await page.textContent('#inspector');
  const hold = String(TOKEN.AUTOPILOT_HEADING_HOLD);
  if (!shown.includes(`element ${records.elements.indexOf(caption) + 1}`) || !shown.includes(hold)
      || !shown.includes('AUTOPILOT_HEADING_HOLD')) {
    fail(`the inspector does not show the HDG caption (element ${records.elements.indexOf(caption) + 1}) and token ${hold}: ${shown}`);
  }
  if (!shown.includes('click') || !shown.includes('hand')) fail(`the inspector does not show the click area: ${shown}`);
  if (await page.isHidden('#outline')) fail('no outline drawn over the element');
  const holdBefore = await live.token(TOKEN.AUTOPILOT_HEADING_HOLD);
  await page.mouse.down();
  await page.mouse.up();
  await live.waitFor('the element pinned', () => document.getElementById('inspector-mode').textContent === 'pinned');
  const pinned = await page.textContent('#inspector .insp-element.pinned');
  await live.post('/api/step', { frames: 1 }).catch(() => {});
  await new Promise((r) => setTimeout(r, 300));
  if ((await live.token(TOKEN.AUTOPILOT_HEADING_HOLD)) !== holdBefore) fail('a click in inspect mode reached the gauge');
  await page.keyboard.press('i');
  await page.mouse.click(over.x, over.y);
  await live.waitFor('the pinned entry updated after the click', (before) => {
    const e = document.querySelector('#inspector .insp-element.pinned');
    return e && e.textContent !== before;
  }, pinned);
  if ((await live.token(TOKEN.AUTOPILOT_HEADING_HOLD)) === holdBefore) fail('the click out of inspect mode did not reach the gauge');
  await page.screenshot({ path: path.join(outDir, 'e2e-inspector.png') });
  await page.click('#inspector-unpin');

  step('a token edited in the page shows in its plot');
  const HEADING = TOKEN.AUTOPILOT_SELECTED_HEADING;
  await page.click(`#tokens tr[data-token="${HEADING}"] .plot-add`);
  await live.waitFor('the plot shown', () => !document.getElementById('plot-card').hidden
    && document.querySelector('#plot canvas'));
  await live.editToken(HEADING, '222');
  await live.waitFor('222 plotted', (n) => {
    const last = window.panelPage.plot.last;
    const s = last && last.series.find((x) => x.series.token === n);
    return s && s.values.length > 1 && s.values[s.values.length - 1] === 222
      && window.panelPage.plot.chart.data[1].includes(222);
  }, HEADING);
  await page.screenshot({ path: path.join(outDir, 'e2e-plot.png') });

  step('shortcuts: ? help, Space pause, . step, N night, R record, F fit');
  await page.locator('#panel').focus();
  await page.keyboard.press('?');
  await live.waitFor('the help shown', () => !document.getElementById('help-overlay').hidden);
  await page.keyboard.press('Escape');
  await live.waitFor('the help closed', () => document.getElementById('help-overlay').hidden);
  await page.keyboard.press(' ');
  await live.waitFor('paused by Space', () => window.panelPage.paused);
  const frame = (await live.get('/api/panel')).frame;
  await page.keyboard.press('.');
  await live.waitFor('one frame stepped by .', async (f) => (await (await fetch('/api/panel')).json()).frame === f + 1, frame);
  await page.keyboard.press('n');
  await live.waitFor('night by N', () => window.panelPage.night);
  await page.keyboard.press('n');
  await live.waitFor('day by N', () => !window.panelPage.night);
  await page.keyboard.press('r');
  await live.waitFor('recording by R', () => window.panelPage.recording);
  await live.waitFor('the restarted panel on the canvas', () => window.panelPage.connected);
  await page.keyboard.press('r');
  await live.waitFor('the recording stopped by R', () => !window.panelPage.recording
    && !document.getElementById('record-result').hidden);
  await page.selectOption('#zoom', '2');
  await page.locator('#panel').focus();
  await page.keyboard.press('f');
  await live.waitFor('fitted by F', () => document.getElementById('zoom').value === 'fit');

  step('the picture button downloads the host\'s exact PNG');
  const downloading = page.waitForEvent('download', { timeout: WAIT_MS });
  await page.click('#picture');
  const download = await downloading;
  const file = path.join(live.tmp, download.suggestedFilename());
  await download.saveAs(file);
  if (!/\.png$/.test(file)) fail(`the picture downloads as ${download.suggestedFilename()}`);
  const served = Buffer.from(await page.evaluate(async () => Array.from(new Uint8Array(
    await (await fetch('/api/snapshot.png', { cache: 'no-store' })).arrayBuffer()))));
  if (!served.equals(fs.readFileSync(file))) fail('the downloaded picture is not /api/snapshot.png byte for byte');

  step('the picker flies another aircraft with a state file, and an aircraft maker\'s own panel.cfg');
  const options = await page.$$eval('#aircraft option', (os) => os.map((o) => o.textContent));
  for (const name of ['Davrel', 'Mirelda', 'Torvane', 'Ulmira', 'Maker']) {
    if (!options.includes(name)) fail(`the picker does not list ${name}: ${JSON.stringify(options)}`);
  }
  await page.selectOption('#aircraft', { label: 'Mirelda' });
  await page.selectOption('#state', { label: 'parked' });
  await page.click('#fly');
  await live.waitFor('Mirelda flown', () => window.panelPage.panel && window.panelPage.panel.panel === 'Mirelda/panel.cfg'
    && window.panelPage.connected);
  const said = await page.textContent('#toast');
  if (!said.includes('Mirelda/panel.cfg') || !said.includes('parked')) fail(`switching says "${said}"`);
  await live.waitFor('the Mirelda picture', async () => {
    const info = await (await fetch('/api/panel')).json();
    return window.panelPage.frame >= info.frame && document.getElementById('panel').width === info.width;
  });
  await live.expectSnapshot('after switching to Mirelda');
  await page.selectOption('#aircraft', { label: 'Maker' });
  await page.selectOption('#state', { label: 'no state file' });
  await page.click('#fly');
  await live.waitFor('the maker\'s panel flown', () => window.panelPage.panel
    && window.panelPage.panel.panel === 'Maker/panel/panel.cfg' && window.panelPage.connected);
  const report = await page.textContent('#cfg');
  for (const part of ['gauge100 in [Window00]', 'a virtual cockpit', 'position', '[Views]', 'mode=1']) {
    if (!report.includes(part)) fail(`the panel.cfg report lacks "${part}": ${report}`);
  }
  await live.waitFor('the maker\'s picture', async () => {
    const info = await (await fetch('/api/panel')).json();
    return window.panelPage.frame >= info.frame && document.getElementById('panel').width === info.width;
  });
  await live.expectSnapshot('the maker\'s panel');
  await page.screenshot({ path: path.join(outDir, 'e2e-maker.png') });
}

// An aircraft maker's folder: panel/panel.cfg with a parameter after the
// size, a line past a gap, a virtual cockpit and keys the host ignores.
function makerAircraft(tmp) {
  const root = path.join(tmp, 'aircraft');
  fs.mkdirSync(path.join(root, 'Maker', 'panel'), { recursive: true });
  fs.writeFileSync(path.join(root, 'Maker', 'panel', 'panel.cfg'), [
    '[Window Titles]', 'Window00=Main Panel', '', '[Window00]', 'size_mm=800,200', 'position=7', 'visible=1',
    'gauge00=Torvane_Autopilot!Torvane_Autopilot, 10, 10, 770, 169, mode=1',
    'gauge100=Torvane_Utils!Torvane_Utils, 0, 0', '', '[VCockpit01]', 'size_mm=512,512',
    'gauge00=Torvane_EICAS!Torvane_EICAS, 0, 0, 512, 512', '', '[Views]', 'VIEW_FORWARD_DIR=0,0,0', ''].join('\r\n'));
  return root;
}

// ---- a lever panel: a drag that leaves the canvas ----------------------------------------

async function levers(live) {
  const { page } = live;
  const tp = live.gauge('Ulmira_ThrottlePanel');
  // The left throttle knob is the slider the engine 1 lever moves; its drag
  // area the one under the knob.
  const records = describe('Ulmira_ThrottlePanel');
  const slider = records.elements.find((e) => e.kind === 'slider' && (e.sources || []).includes(TOKEN.ENGINE1_THROTTLE_LEVER))
    || fail('Ulmira_ThrottlePanel has no slider for the engine 1 throttle');
  const bitmap = records.bitmaps.find((b) => b.id === slider.bitmap) || fail('the throttle knob has no bitmap');
  const kx = slider.pos[0] + (bitmap.width >> 1);
  const ky = slider.pos[1] + (bitmap.height >> 1);
  const area = children(records).find((m) => (m.flags & FLAG.MOUSE_LEFTDRAG) && inBox(m.box, kx, ky))
    || fail('no drag area under the left throttle knob');
  const lane = { x: tp.x + slider.pos[0], y: tp.y + area.box[1], width: bitmap.width, height: area.box[3] + bitmap.height };
  const keyLeft = hex(KEY.KEY_LEFT_THROTTLE);

  step('a drag moves the lever and follows the pointer outside the canvas; the recording replays');
  await live.setPaused(true);
  await live.settle(TOKEN.ENGINE2_THROTTLE_LEVER, '8000');
  await live.expectSnapshot('the lever panel');
  await live.setPaused(false);
  const trace = await live.recordAndReplay(async () => {
    const before = await page.evaluate(canvasRegion, lane);
    const start = await live.toPage({ x: tp.x + kx, y: tp.y + ky });
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x, start.y - 60, { steps: 6 });
    await live.waitFor('the left throttle knob moving', regionChanged, [lane, before]);
    await live.waitFor(`the key event ${keyLeft} listed`, (id) => document.querySelector('#keys .ki')
      && document.querySelector('#keys .ki').textContent === id, keyLeft);
    // Above the canvas, into the page's header: the pointer is captured, so
    // the drag goes on, past the area's top edge (value 16382 there).
    const top = await page.evaluate(() => document.getElementById('panel').getBoundingClientRect().top);
    await page.mouse.move(start.x + 200, top - 40, { steps: 8 });
    await live.waitFor('the drag followed outside the canvas', (id) => {
      const [k, v] = [...document.querySelectorAll('#keys li')].map((li) => [li.querySelector('.ki').textContent,
        Number(li.querySelector('.kv').textContent)])[0] || [];
      return k === id && v >= 16382;
    }, keyLeft);
    await page.mouse.up();
    const lever = await live.token(TOKEN.ENGINE1_THROTTLE_LEVER);
    if (!(lever >= 16382)) fail(`after the drag the engine 1 lever is ${lever}, not at the top or beyond`);
  });
  const keys = await page.evaluate(listedKeys);
  if (keys.some(([k]) => k !== keyLeft)) fail(`the drag sent other key events too: ${JSON.stringify(keys.slice(0, 5))}`);
  console.log(`  ${keys.length} lever events; ${trace.split('\n').length - 1} trace lines replayed identically`);

  step('the page reconnects when the server restarts, and shows the new panel exactly');
  await live.restartServer();
  await live.setPaused(true);
  await live.settle(TOKEN.ENGINE2_THROTTLE_LEVER, '-3000');
  await live.expectSnapshot('after the restart');
}

// ---- the run ---------------------------------------------------------------------------

async function main() {
  if (!fs.existsSync(CHROMIUM)) fail(`${CHROMIUM} is missing: ${SETUP}`);
  let playwright;
  try {
    playwright = require(require.resolve('playwright-core', { paths: [__dirname] }));
  } catch (e) {
    fail(`playwright-core is not installed in ${__dirname}/node_modules: ${SETUP}`);
  }
  // A screenshot left by an earlier failure would mislead.
  fs.rmSync(path.join(outDir, 'e2e-failure.png'), { force: true });
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'panel-e2e-'));

  // A powered panel in cruise, heading hold off, a known heading.
  const cruise = path.join(panelsDir, 'states', 'cruise.json');
  const start = fs.existsSync(cruise) ? JSON.parse(fs.readFileSync(cruise, 'utf8')) : {};
  start[TOKEN.PANEL_POWER] = 1;
  start[TOKEN.AUTOPILOT_HEADING_HOLD] = 0;
  start[TOKEN.AUTOPILOT_SELECTED_HEADING] = 90;

  const browser = await playwright.chromium.launch({ executablePath: CHROMIUM, headless: true });
  let live = null;
  try {
    live = await Live.open(browser, tmp, path.resolve(panelCfg), start, ['--panels', makerAircraft(tmp)]);
    await torvane(live);
    await workbench(live, browser);
    step('Ctrl-C stops the server cleanly');
    await live.stop();
    live = await Live.open(browser, tmp, path.resolve(leverCfg),
      { [TOKEN.ENGINE1_THROTTLE_LEVER]: 0, [TOKEN.ENGINE2_THROTTLE_LEVER]: 0 });
    await levers(live);
    await live.stop();
    live = null;
    fs.rmSync(tmp, { recursive: true, force: true });
    console.log('live panel: all checks passed');
  } catch (e) {
    if (live && live.page) {
      const shot = path.join(outDir, 'e2e-failure.png');
      await live.page.screenshot({ path: shot, fullPage: true }).then(() => console.error(`screenshot: ${shot}`), () => {});
    }
    console.error(`live panel: FAILED: ${e.expected ? e.message : e.stack}`);
    if (live && live.err) console.error(`server stderr:\n${live.err}`);
    console.error(`(files kept in ${tmp})`);
    process.exitCode = 1;
  } finally {
    if (live) live.kill();
    await browser.close().catch(() => {});
  }
}

main().catch((e) => {
  console.error(`live panel: FAILED: ${e.expected ? e.message : e.stack}`);
  process.exitCode = 1;
});
