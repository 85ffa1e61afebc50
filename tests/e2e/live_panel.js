#!/usr/bin/env node
// The live panel in a real browser: `panelhost serve` with the Torvane panel,
// Debian's chromium driven by playwright-core. Checks that the page shows the
// host's own pictures pixel for pixel, that the mouse reaches the gauges
// (click, held repeat), hover, night, token edits, and that a recording made
// in the page replays with `panelhost run` to the same trace.
//
//   node live_panel.js PANELHOST GAUGES_DIR PANEL_CFG [OUT_DIR]
//
// On failure it says what went wrong, saves a screenshot in OUT_DIR (default:
// the current folder) and exits 1.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, execFileSync } = require('node:child_process');

const CHROMIUM = '/usr/bin/chromium';
const SETUP = 'run scripts/setup (installs Debian\'s chromium and the test\'s node packages with npm ci)';
const WAIT_MS = 30000;  // the longest any one condition may take before the test gives up

const [panelhost, gaugesDir, panelCfg, outDir = process.cwd()] = process.argv.slice(2);
if (!panelhost || !gaugesDir || !panelCfg) {
  console.error('usage: node live_panel.js PANELHOST GAUGES_DIR PANEL_CFG [OUT_DIR]');
  process.exit(2);
}

function fail(message) {
  const e = new Error(message);
  e.expected = true;
  throw e;
}

// ---- what the project names ------------------------------------------------

// Token and key-event names, read from the frame's own lists so the test
// follows them (`inline constexpr TYPE NAME = NUMBER;`).
function namesIn(file) {
  const names = {};
  const text = fs.readFileSync(path.join(__dirname, '..', '..', 'frame', file), 'utf8');
  for (const m of text.matchAll(/inline constexpr \w+ (\w+) = (0x[0-9a-fA-F]+|\d+);/g)) {
    names[m[1]] = Number(m[2]);
  }
  return names;
}
const TOKEN = namesIn('tokens.h');
const KEY = namesIn('events.h');
for (const [table, name] of [[TOKEN, 'AUTOPILOT_HEADING_HOLD'], [TOKEN, 'AUTOPILOT_SELECTED_HEADING'],
  [TOKEN, 'PANEL_POWER'], [KEY, 'KEY_AP_HEADING_HOLD'], [KEY, 'KEY_HEADING_BUG_INC']]) {
  if (!(name in table)) fail(`frame/ no longer names ${name}`);
}

// ---- the server ----------------------------------------------------------------

function startServer(tmp, tokensFile) {
  const args = ['--gauges', gaugesDir, 'serve', '--panel', panelCfg, '--port', '0', '--tokens', tokensFile];
  const child = spawn(panelhost, args, { cwd: tmp, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const url = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(
      `panelhost serve printed no "Serving ... at URL" line in ${WAIT_MS / 1000} s; stdout: ${out} stderr: ${err}`)), WAIT_MS);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^Serving .* at (http:\/\/\S+?)\/? \(/m.exec(out);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`panelhost serve ended (${signal || `exit ${code}`}) before serving; stderr: ${err}`));
    });
  });
  const stopped = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return { child, url, stopped, stderr: () => err };
}

// ---- in the page -------------------------------------------------------------------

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

// The pixels of a rectangle of the canvas, and the mean brightness of all of it.
function canvasRegion(r) {
  const c = document.getElementById('panel');
  return Array.from(c.getContext('2d').getImageData(r.x, r.y, r.width, r.height).data);
}
function canvasBrightness() {
  const c = document.getElementById('panel');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let sum = 0;
  for (let i = 0; i < d.length; i += 4) sum += d[i] + d[i + 1] + d[i + 2];
  return sum / (d.length / 4) / 3;
}

const sameArray = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// ---- the test ------------------------------------------------------------------------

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
  const states = path.join(path.dirname(path.dirname(path.resolve(panelCfg))), 'states', 'cruise.json');
  const start = fs.existsSync(states) ? JSON.parse(fs.readFileSync(states, 'utf8')) : {};
  start[TOKEN.PANEL_POWER] = 1;
  start[TOKEN.AUTOPILOT_HEADING_HOLD] = 0;
  start[TOKEN.AUTOPILOT_SELECTED_HEADING] = 90;
  const startFile = path.join(tmp, 'start.json');
  fs.writeFileSync(startFile, JSON.stringify(start));

  const server = startServer(tmp, startFile);
  let browser;
  let page;
  let stoppedCleanly = false;
  try {
    const base = await server.url;
    console.log(`server at ${base}`);
    browser = await playwright.chromium.launch({ executablePath: CHROMIUM, headless: true });
    const context = await browser.newContext({ viewport: { width: 1700, height: 900 }, deviceScaleFactor: 1,
      acceptDownloads: true });
    page = await context.newPage();
    const pageErrors = [];
    page.on('pageerror', (e) => pageErrors.push(e.message));
    await page.goto(`${base}/`);

    const step = (what) => console.log(`- ${what}`);
    const waitFor = async (what, fn, arg) => {
      try {
        return await page.waitForFunction(fn, arg, { timeout: WAIT_MS, polling: 50 });
      } catch (e) {
        fail(`${what}: not seen within ${WAIT_MS / 1000} s`);
      }
    };
    const apiGet = (p) => page.evaluate(async (u) => (await fetch(u, { cache: 'no-store' })).json(), p);
    const apiPost = (p, body) => page.evaluate(async ([u, b]) => {
      const res = await fetch(u, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(b) });
      return { status: res.status, body: await res.json().catch(() => null) };
    }, [p, body]);

    step('the page connects and shows the panel');
    await waitFor('the page live with a first picture', () => window.panelPage && window.panelPage.connected
      && window.panelPage.frame >= 0);
    const panel = await apiGet('/api/panel');
    const size = await page.evaluate(() => [document.getElementById('panel').width, document.getElementById('panel').height]);
    if (size[0] !== panel.width || size[1] !== panel.height) {
      fail(`the canvas is ${size[0]}x${size[1]}, the panel ${panel.width}x${panel.height}`);
    }

    // Where the autopilot's controls are: its layout from the server, its
    // records from `panelhost describe`.
    const ap = panel.gauges.find((g) => g.name === 'Torvane_Autopilot' && g.built);
    if (!ap) fail('the panel has no built Torvane_Autopilot');
    const records = JSON.parse(execFileSync(panelhost, ['--gauges', gaugesDir, 'describe', 'Torvane_Autopilot'], { encoding: 'utf8' }));
    const caption = records.elements.find((e) => e.kind === 'icon' && (e.sources || []).includes(TOKEN.AUTOPILOT_HEADING_HOLD));
    if (!caption) fail('Torvane_Autopilot has no icon lit by the heading hold');
    const children = records.mouse.filter((m) => m.type === 'child');
    const inBox = (b, x, y) => x >= b[0] && x < b[0] + b[2] && y >= b[1] && y < b[1] + b[3];
    const captionBitmap = records.bitmaps.find((b) => b.id === caption.bitmap) || { width: 62, height: 42 };
    const cx = caption.pos[0] + Math.floor(captionBitmap.width / 2);
    const cy = caption.pos[1] + Math.floor(captionBitmap.height / 2);
    const hdgButton = children.find((m) => inBox(m.box, cx, cy));
    if (!hdgButton) fail('no mouse area over the HDG caption');
    // The heading knob sits under the HDG button; its right half increases.
    const below = children.filter((m) => m.box[1] >= hdgButton.box[1] + hdgButton.box[3]
      && m.box[0] < hdgButton.box[0] + hdgButton.box[2] && m.box[0] + m.box[2] > hdgButton.box[0]);
    const knobRight = below.sort((a, b) => b.box[0] - a.box[0])[0];
    if (!knobRight) fail('no knob area under the HDG button');
    const panelRect = (x, y, w, h) => ({ x: ap.x + x, y: ap.y + y, width: w, height: h });
    const captionRect = panelRect(caption.pos[0], caption.pos[1], captionBitmap.width, captionBitmap.height);
    // The heading readout: above the HDG button, in its columns.
    const readoutRect = panelRect(hdgButton.box[0], 0, hdgButton.box[2], hdgButton.box[1]);
    const centre = (b) => ({ x: ap.x + b[0] + Math.floor(b[2] / 2), y: ap.y + b[1] + Math.floor(b[3] / 2) });

    // A panel point to page coordinates, through the canvas' box (zoom aware).
    const toPage = async (p) => page.evaluate(({ x, y }) => {
      const c = document.getElementById('panel');
      const r = c.getBoundingClientRect();
      const s = r.width / c.width;
      return { x: r.left + (x + 0.5) * s, y: r.top + (y + 0.5) * s };
    }, p);

    const tokenInput = (number) => page.locator(`#tokens tr[data-token="${number}"] input`);
    const serverFrame = async () => (await apiGet('/api/panel')).frame;

    // Paused, the picture changes only when the test steps. A token edit that
    // moves the heading readout makes the next step send a picture, so the
    // page has caught up when it shows that frame.
    let heading = 90;
    const settle = async () => {
      heading = (heading + 7) % 360;
      await tokenInput(TOKEN.AUTOPILOT_SELECTED_HEADING).fill(String(heading));
      await tokenInput(TOKEN.AUTOPILOT_SELECTED_HEADING).press('Enter');
      await waitFor('the token edit accepted', (n) => !document.querySelector(`#tokens tr[data-token="${n}"]`)
        .classList.contains('editing'), TOKEN.AUTOPILOT_SELECTED_HEADING);
      const frame = (await serverFrame()) + 1;
      await page.click('#step');
      await waitFor(`the page showing frame ${frame} after a step`, (f) => window.panelPage.frame >= f
        || !document.getElementById('toast').hidden, frame);
      const refused = await page.evaluate(() => !document.getElementById('toast').hidden
        && document.getElementById('toast').textContent);
      if (refused) fail(`the step was refused: ${refused}`);
      if ((await serverFrame()) !== frame) fail(`one step ran the server to frame ${await serverFrame()}, not ${frame}`);
    };
    const expectSnapshot = async (what) => {
      const r = await page.evaluate(compareWithCanvas, { url: '/api/snapshot.png' });
      if (r.error) fail(`${what}: ${r.error}`);
      if (r.differ) fail(`${what}: ${r.differ} pixels differ from /api/snapshot.png, first at ${JSON.stringify(r.first)}`);
    };

    step('paused, the canvas equals the host\'s snapshot pixel for pixel');
    await page.click('#pause');
    await waitFor('the pause button pressed', () => document.getElementById('pause').getAttribute('aria-pressed') === 'true');
    if (!(await apiGet('/api/panel')).paused) fail('the pause button did not pause the server');
    await settle();
    await expectSnapshot('after a token edit and a step');
    const shown = await tokenInput(TOKEN.AUTOPILOT_SELECTED_HEADING).inputValue();
    if (Number(shown) !== heading) fail(`the heading token shows ${shown}, set to ${heading}`);

    step('the canvas equals `panelhost render` of the same tokens');
    const tokens = {};
    for (const t of (await apiGet('/api/panel')).tokens) tokens[t.number] = t.value;
    const stateFile = path.join(tmp, 'state.json');
    fs.writeFileSync(stateFile, JSON.stringify(tokens));
    const rendered = path.join(tmp, 'render.png');
    execFileSync(panelhost, ['--gauges', gaugesDir, 'render', '--panel', panelCfg, '--tokens', stateFile, '-o', rendered],
      { stdio: ['ignore', 'ignore', 'pipe'] });
    const vsRender = await page.evaluate(compareWithCanvas, { base64: fs.readFileSync(rendered).toString('base64') });
    if (vsRender.error) fail(`against panelhost render: ${vsRender.error}`);
    if (vsRender.differ) {
      fail(`${vsRender.differ} pixels differ from panelhost render of the same tokens, first at ${JSON.stringify(vsRender.first)}`);
    }

    step('a bad token value shows the server\'s error and changes nothing');
    await tokenInput(TOKEN.AUTOPILOT_SELECTED_HEADING).fill('fast');
    await tokenInput(TOKEN.AUTOPILOT_SELECTED_HEADING).press('Enter');
    await waitFor('an error under the token', (n) => document.querySelector(`#tokens tr[data-token="${n}"] .terror`)
      .textContent.trim() !== '', TOKEN.AUTOPILOT_SELECTED_HEADING);
    const stillHeading = (await apiGet('/api/panel')).tokens.find((t) => t.number === TOKEN.AUTOPILOT_SELECTED_HEADING);
    if (stillHeading.value !== heading) fail(`a refused value changed the heading to ${stillHeading.value}`);
    await tokenInput(TOKEN.AUTOPILOT_SELECTED_HEADING).press('Escape');

    step('a click on HDG lights its caption and lists the key event');
    await page.click('#pause');
    await waitFor('running again', () => document.getElementById('pause').getAttribute('aria-pressed') === 'false');
    const unlit = await page.evaluate(canvasRegion, captionRect);
    const hdg = await toPage(centre(hdgButton.box));
    await page.mouse.move(hdg.x, hdg.y);
    await page.mouse.down();
    await page.mouse.up();
    await waitFor('the HDG caption lit (its pixels changed)', ([r, before]) => {
      const c = document.getElementById('panel');
      const now = c.getContext('2d').getImageData(r.x, r.y, r.width, r.height).data;
      return now.some((v, i) => v !== before[i]);
    }, [captionRect, unlit]);
    const keyId = `0x${KEY.KEY_AP_HEADING_HOLD.toString(16)}`;
    await waitFor(`the key event ${keyId} listed`, (id) => [...document.querySelectorAll('#keys .ki')]
      .some((e) => e.textContent === id), keyId);
    const holdValue = (await apiGet('/api/panel')).tokens.find((t) => t.number === TOKEN.AUTOPILOT_HEADING_HOLD);
    if (holdValue.value !== 1) fail(`after the HDG click the heading hold is ${holdValue.value}, not 1`);

    step('holding the knob\'s right half moves the heading readout');
    const readoutBefore = await page.evaluate(canvasRegion, readoutRect);
    const headingBefore = Number(await tokenInput(TOKEN.AUTOPILOT_SELECTED_HEADING).inputValue());
    const knob = await toPage(centre(knobRight.box));
    await page.mouse.move(knob.x, knob.y);
    await page.mouse.down();
    await waitFor('the heading readout moving', ([r, before]) => {
      const c = document.getElementById('panel');
      const now = c.getContext('2d').getImageData(r.x, r.y, r.width, r.height).data;
      return now.some((v, i) => v !== before[i]);
    }, [readoutRect, readoutBefore]);
    await waitFor('the heading token up by 2 or more', ([n, h]) => {
      const v = Number(document.querySelector(`#tokens tr[data-token="${n}"] input`).value);
      return (v - h + 360) % 360 >= 2;
    }, [TOKEN.AUTOPILOT_SELECTED_HEADING, headingBefore]);
    await page.mouse.up();
    const incId = `0x${KEY.KEY_HEADING_BUG_INC.toString(16)}`;
    await waitFor(`the key event ${incId} listed`, (id) => [...document.querySelectorAll('#keys .ki')]
      .some((e) => e.textContent === id), incId);
    // Released, the repeats stop: frames run and the heading stays.
    await page.click('#pause');
    await waitFor('paused', () => document.getElementById('pause').getAttribute('aria-pressed') === 'true');
    const held = (await apiGet('/api/panel')).tokens.find((t) => t.number === TOKEN.AUTOPILOT_SELECTED_HEADING).value;
    const stepped = await apiPost('/api/step', { frames: 20 });
    if (stepped.status !== 200) fail(`POST /api/step answered ${stepped.status}`);
    const after = (await apiGet('/api/panel')).tokens.find((t) => t.number === TOKEN.AUTOPILOT_SELECTED_HEADING).value;
    if (after !== held) fail(`after the release the heading went on from ${held} to ${after}`);
    heading = after;
    await settle();
    await expectSnapshot('after the click and the held knob');

    step('hovering shows the area\'s cursor and the gauge\'s tooltip (panel scaled to fit)');
    await page.selectOption('#zoom', 'fit');
    const scale = await page.evaluate(() => {
      const c = document.getElementById('panel');
      return c.getBoundingClientRect().width / c.width;
    });
    if (Math.abs(scale - 1) < 0.05) fail(`fitting the panel did not scale it (scale ${scale})`);
    const hover = await toPage(centre(hdgButton.box));
    await page.mouse.move(hover.x - 3, hover.y);
    await page.mouse.move(hover.x, hover.y);
    await waitFor('a tooltip', () => !document.getElementById('tooltip').hidden
      && document.getElementById('tooltip').textContent.trim() !== '');
    const tip = await page.textContent('#tooltip');
    if (!records.mouse.some((m) => m.tooltip === tip)) fail(`the tooltip reads "${tip}", not the autopilot's`);
    await waitFor('the hand cursor over the HDG button', () => document.getElementById('panel').style.cursor === 'pointer');
    const overKnob = await toPage(centre(knobRight.box));
    await page.mouse.move(overKnob.x, overKnob.y);
    await waitFor('an up-arrow cursor over the knob\'s right half',
      () => document.getElementById('panel').style.cursor.includes('n-resize'));
    await page.mouse.move(5, 5);
    await page.selectOption('#zoom', '1');

    step('night dims the picture, exactly as the host draws it');
    const day = await page.evaluate(canvasBrightness);
    await page.click('#night');
    await waitFor('the night button pressed', () => document.getElementById('night').getAttribute('aria-pressed') === 'true');
    await settle();
    const night = await page.evaluate(canvasBrightness);
    if (!(night < day * 0.8)) fail(`night is not darker: mean brightness ${night.toFixed(1)} by night, ${day.toFixed(1)} by day`);
    if (!(await apiGet('/api/panel')).night) fail('the night button did not reach the server');
    await expectSnapshot('by night');
    await page.screenshot({ path: path.join(outDir, 'e2e-night.png') });
    await page.click('#night');
    await waitFor('day again', () => document.getElementById('night').getAttribute('aria-pressed') === 'false');
    await page.click('#pause');
    await waitFor('running again', () => document.getElementById('pause').getAttribute('aria-pressed') === 'false');
    await page.screenshot({ path: path.join(outDir, 'e2e-day.png') });

    step('a recording replays with `panelhost run` to the same trace');
    await page.click('#record');
    await waitFor('recording', () => document.getElementById('record').getAttribute('aria-pressed') === 'true');
    await waitFor('the restarted panel on the canvas', () => window.panelPage.connected);
    const rec = await apiGet('/api/panel');
    if (!rec.recording) fail('the record button did not start a recording');
    const hdg2 = await toPage(centre(hdgButton.box));
    await page.mouse.move(hdg2.x, hdg2.y);
    await page.mouse.down();
    await page.mouse.up();
    await waitFor(`the key event ${keyId} listed again`, (id) => document.querySelector('#keys .ki')
      && document.querySelector('#keys .ki').textContent === id, keyId);
    const knob2 = await toPage(centre(knobRight.box));
    await page.mouse.move(knob2.x, knob2.y);
    await page.mouse.down();
    await waitFor(`the key event ${incId} at the top of the list`, (id) => document.querySelector('#keys .ki').textContent === id, incId);
    await page.mouse.up();
    await tokenInput(TOKEN.AUTOPILOT_SELECTED_HEADING).fill('270');
    await tokenInput(TOKEN.AUTOPILOT_SELECTED_HEADING).press('Enter');
    await waitFor('the token edit accepted', (n) => !document.querySelector(`#tokens tr[data-token="${n}"]`)
      .classList.contains('editing'), TOKEN.AUTOPILOT_SELECTED_HEADING);
    await page.click('#record');
    await waitFor('the scenario offered', () => !document.getElementById('record-result').hidden);
    const downloading = page.waitForEvent('download', { timeout: WAIT_MS });
    await page.click('#record-download');
    const download = await downloading;
    const scenarioFile = path.join(tmp, download.suggestedFilename());
    await download.saveAs(scenarioFile);
    const command = await page.textContent('#record-cmd');
    if (command !== `panelhost run ${download.suggestedFilename()}`) fail(`the page suggests "${command}" for ${download.suggestedFilename()}`);
    const trace = await page.evaluate(async () => (await fetch('/api/record/trace', { cache: 'no-store' })).text());
    if (!trace.includes('"key"')) fail('the recording\'s trace has no key event');
    let replay;
    try {
      replay = execFileSync(panelhost, ['--gauges', gaugesDir, 'run', scenarioFile],
        { cwd: tmp, encoding: 'utf8', maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'pipe'] });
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
    console.log(`  ${trace.split('\n').length - 1} trace lines replayed identically`);

    if (pageErrors.length) fail(`the page threw: ${pageErrors.join('; ')}`);

    step('Ctrl-C stops the server cleanly');
    server.child.kill('SIGINT');
    const end = await Promise.race([server.stopped, new Promise((r) => setTimeout(() => r(null), WAIT_MS))]);
    if (!end) fail(`panelhost serve did not stop within ${WAIT_MS / 1000} s of SIGINT`);
    if (end.code !== 0) fail(`panelhost serve stopped with ${end.signal || `exit ${end.code}`}; stderr: ${server.stderr()}`);
    stoppedCleanly = true;
    await browser.close();
    browser = null;
    fs.rmSync(tmp, { recursive: true, force: true });
    console.log('live panel: all checks passed');
  } catch (e) {
    if (page) {
      const shot = path.join(outDir, 'e2e-failure.png');
      await page.screenshot({ path: shot, fullPage: true }).then(() => console.error(`screenshot: ${shot}`), () => {});
    }
    console.error(`live panel: FAILED: ${e.expected ? e.message : e.stack}`);
    if (server.stderr()) console.error(`server stderr:\n${server.stderr()}`);
    console.error(`(files kept in ${tmp})`);
    process.exitCode = 1;
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (!stoppedCleanly && server.child.exitCode === null) server.child.kill('SIGKILL');
  }
}

main().catch((e) => {
  console.error(`live panel: FAILED: ${e.expected ? e.message : e.stack}`);
  process.exitCode = 1;
});
