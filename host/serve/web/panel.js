// The live panel page: shows the panel the host runs, sends the mouse to it,
// lists the key events the gauges send and lets the tokens they read be set.
// Plain script, no framework: the host embeds this file and serves it offline.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('panel');
  // willReadFrequently keeps the picture in memory where reading it back is
  // exact and cheap (the browser test reads it).
  const ctx = canvas.getContext('2d', { alpha: true, willReadFrequently: true });

  const KEYS_SHOWN = 200;   // the side list keeps this many, newest first
  const HOVER_EVERY_MS = 80;  // at most this often a hover question

  // What the page knows of the server and what it has drawn. The browser test
  // reads `frame` (the last frame whose changes are on the canvas) and
  // `connected` through window.panelPage.
  const state = {
    panel: null,        // GET /api/panel's answer
    frame: -1,
    connected: false,
    night: false,
    paused: false,
    recording: false,
    generation: 0,      // one per connection; frames of an older one are dropped
    source: null,
    retryMs: 1000,
    pressed: null,      // the pointer id of a press in progress
    lastSent: null,     // the last point sent during a press
    moveRefused: false, // a move of this press was refused (said once)
    hover: { busy: false, timer: 0, last: 0, point: null, inside: false },
    recordUrls: [],
  };
  window.panelPage = state;

  // ---- requests ----------------------------------------------------------

  class ApiError extends Error {
    constructor(message, status) { super(message); this.status = status; }
  }

  async function api(method, path, body) {
    const init = { method, cache: 'no-store' };
    if (body !== undefined) {
      init.headers = { 'Content-Type': 'application/json' };
      init.body = JSON.stringify(body);
    }
    let res;
    try {
      res = await fetch(path, init);
    } catch (e) {
      throw new ApiError('the panel server does not answer', 0);
    }
    const text = await res.text();
    let data = null;
    try { data = text ? JSON.parse(text) : null; } catch (e) { data = null; }
    if (!res.ok) {
      const why = data && typeof data.error === 'string' ? data.error : `${res.status} ${res.statusText}`;
      throw new ApiError(why, res.status);
    }
    return data;
  }

  let toastTimer = 0;
  function toast(message, ok = false) {
    const el = $('toast');
    el.classList.toggle('ok', ok);
    el.textContent = message;
    el.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => { el.hidden = true; }, 5000);
  }

  // ---- stream: the panel's pictures over a WebSocket -----------------------

  function setConnection(kind, text) {
    const el = $('conn');
    el.dataset.state = kind;
    el.textContent = text;
    state.connected = kind === 'live';
  }

  // Loads the panel's layout and tokens, then opens the stream. The first
  // message of a stream carries the whole picture, so a reconnect (also after
  // the server restarted, maybe with another panel) starts from a clean slate.
  // Whatever ends a stream (the server gone, a refusal, a broken message),
  // the page tries again by itself, every few seconds at most.
  async function connect() {
    const generation = ++state.generation;
    closeStream();
    setConnection('connecting', 'Connecting…');
    let info;
    try {
      info = await api('GET', '/api/panel');
    } catch (e) {
      if (generation === state.generation) retryLater();
      return;
    }
    if (generation !== state.generation) return;
    applyPanel(info);
    let socket;
    try {
      socket = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/api/stream`);
    } catch (e) {
      retryLater();
      return;
    }
    socket.binaryType = 'arraybuffer';
    state.source = socket;
    socket.onopen = () => {
      if (generation !== state.generation) return;
      state.retryMs = 1000;
      setConnection('live', 'Live');
    };
    socket.onmessage = (ev) => {
      if (generation !== state.generation) return;
      let message;
      try {
        message = readMessage(ev.data);
      } catch (e) {
        toast(`A picture could not be shown: ${e.message}`);
        connect();  // the whole picture again
        return;
      }
      applyFrame(message.data, message.tiles);
    };
    socket.onclose = () => {
      if (generation !== state.generation) return;
      state.source = null;
      retryLater();
    };
  }

  function closeStream() {
    const socket = state.source;
    state.source = null;
    if (socket) { socket.onclose = null; socket.onmessage = null; socket.close(); }
  }

  function retryLater() {
    const wait = state.retryMs;
    state.retryMs = Math.min(wait * 2, 5000);
    setConnection('lost', 'Disconnected: retrying…');
    const generation = state.generation;
    setTimeout(() => { if (generation === state.generation) connect(); }, wait);
  }

  // Call from the console (or a test) to fetch the whole picture again.
  state.resync = connect;
  // For the page's other scripts (inspector, plot, picker, keys).
  state.api = api;
  state.toast = (message, ok) => toast(message, ok);
  // A page going away (reload, another address) closes its stream at once
  // rather than leaving the server to find out.
  window.addEventListener('pagehide', closeStream);

  // One message: a little-endian 32-bit length, that much JSON (the frame,
  // its tiles' places, keys and tokens), then each tile's pixels as
  // ImageData holds them (RGBA, not premultiplied).
  function readMessage(buffer) {
    if (!(buffer instanceof ArrayBuffer) || buffer.byteLength < 4) throw new Error('a message is cut short');
    const length = new DataView(buffer).getUint32(0, true);
    if (4 + length > buffer.byteLength) throw new Error('a message is cut short');
    const data = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, length)));
    let at = 4 + length;
    const tiles = (data.tiles || []).map((t) => {
      const size = t.width * t.height * 4;
      if (!(size > 0) || at + size > buffer.byteLength) throw new Error('a tile is cut short');
      const pixels = new ImageData(new Uint8ClampedArray(buffer, at, size), t.width, t.height);
      at += size;
      return { x: t.x, y: t.y, pixels };
    });
    return { data, tiles };
  }

  function applyFrame(data, tiles) {
    // putImageData replaces the pixels as they are, alpha too: no blending,
    // no smoothing, no colour conversion.
    for (const t of tiles) ctx.putImageData(t.pixels, t.x, t.y);
    if (typeof data.night === 'boolean') setNight(data.night);
    if (Array.isArray(data.keys) && data.keys.length) addKeys(data.keys);
    if (Array.isArray(data.tokens)) data.tokens.forEach((t) => setTokenValue(t.number, t.value));
    if (typeof data.frame === 'number') {
      state.frame = data.frame;
      $('frame').textContent = `frame ${data.frame}`;
    }
    // Another aircraft is flown: read its panel and picture afresh.
    if (state.panel && typeof data.generation === 'number' && data.generation !== state.panel.generation) {
      connect();
      return;
    }
    document.dispatchEvent(new CustomEvent('panel:frame', { detail: data }));
  }

  function applyPanel(info) {
    state.panel = info;
    $('panel-name').textContent = info.panel || '';
    document.title = `${info.panel || 'Panel'}: live panel`;
    if (canvas.width !== info.width || canvas.height !== info.height) {
      canvas.width = info.width;
      canvas.height = info.height;
    }
    applyZoom();
    setNight(!!info.night);
    setPaused(!!info.paused);
    setRecording(!!info.recording);
    buildTokens(info.tokens || []);
    document.dispatchEvent(new CustomEvent('panel:info', { detail: info }));
  }

  // ---- view ------------------------------------------------------------------

  // Fit: the largest size, up to 100 %, at which the whole picture shows in
  // the stage, on whole device pixels; the choice names the zoom it gives.
  function fitScale() {
    const scroll = $('stage-scroll');
    const style = getComputedStyle(scroll);
    const w = scroll.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const h = scroll.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    return Math.max(0.05, Math.min(1, w / canvas.width, h / canvas.height));
  }

  function applyZoom() {
    const mode = $('zoom').value;
    const w = canvas.width;
    const fit = $('zoom').querySelector('option[value="fit"]');
    if (mode === 'fit') {
      const ratio = window.devicePixelRatio || 1;
      const devicePx = Math.max(1, Math.floor(w * fitScale() * ratio));
      canvas.style.width = `${devicePx / ratio}px`;
      fit.textContent = `Fit (${Math.round((100 * devicePx) / (w * ratio))} %)`;
    } else if (mode === 'device') {
      canvas.style.width = `${w / (window.devicePixelRatio || 1)}px`;
    } else {
      canvas.style.width = `${w * Number(mode)}px`;
    }
    if (mode !== 'fit') fit.textContent = 'Fit';
    // Enlarged pictures keep their pixels square instead of blurring.
    const devicePixels = canvas.getBoundingClientRect().width * (window.devicePixelRatio || 1);
    canvas.classList.toggle('magnified', devicePixels > w + 0.5);
  }

  $('zoom').addEventListener('change', () => {
    try { localStorage.setItem('panelhost.zoom', $('zoom').value); } catch (e) { /* private mode */ }
    applyZoom();
  });
  try {
    const saved = localStorage.getItem('panelhost.zoom');
    if (saved && [...$('zoom').options].some((o) => o.value === saved)) $('zoom').value = saved;
  } catch (e) { /* private mode */ }
  window.addEventListener('resize', applyZoom);

  // ---- panel controls ----------------------------------------------------------

  function setPressed(button, on, label) {
    button.setAttribute('aria-pressed', on ? 'true' : 'false');
    if (label) button.querySelector('.label').textContent = label;
  }

  function setNight(on) {
    state.night = on;
    setPressed($('night'), on);
    document.body.classList.toggle('night', on);
  }

  function setPaused(on) {
    state.paused = on;
    const b = $('pause');
    setPressed(b, on, on ? 'Resume' : 'Pause');
    b.querySelector('.icon').textContent = on ? '▶' : '❚❚';
    $('step').disabled = !on;
    $('step-frames').disabled = !on;
  }

  $('night').addEventListener('click', async () => {
    const on = !state.night;
    try { await api('POST', '/api/night', { on }); setNight(on); } catch (e) { toast(e.message); }
  });

  $('pause').addEventListener('click', async () => {
    const on = !state.paused;
    try { await api('POST', '/api/pause', { on }); setPaused(on); } catch (e) { toast(e.message); }
  });

  $('step').addEventListener('click', async () => {
    const frames = Math.trunc(Number($('step-frames').value));
    if (!(frames >= 1 && frames <= 1000)) { toast('Step 1 to 1000 frames at a time.'); return; }
    try { await api('POST', '/api/step', { frames }); } catch (e) { toast(e.message); }
  });

  document.addEventListener('keydown', (e) => {
    if (e.target.closest('input, select, textarea, button') || e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.key === 'n' || e.key === 'N') { $('night').click(); e.preventDefault(); }
    if (e.key === ' ') { $('pause').click(); e.preventDefault(); }
  });

  // ---- recording -----------------------------------------------------------------

  function setRecording(on) {
    const started = on && !state.recording;
    state.recording = on;
    const b = $('record');
    setPressed(b, on, on ? 'Stop' : 'Record');
    b.classList.toggle('on', on);
    $('record-note').classList.toggle('on', on);
    if (started) {
      // The panel restarted: the list shows what this recording sends.
      $('keys').replaceChildren();
      $('keys-empty').hidden = false;
    }
    if (on) {
      $('record-text').innerHTML = '<strong>Recording.</strong> The panel restarted from its starting state; '
        + 'your presses, drags and token edits are being written down. Stop to get the scenario.';
      $('record-result').hidden = true;
    }
  }

  $('record').addEventListener('click', async () => {
    const on = !state.recording;
    try {
      await api('POST', '/api/record', { on });
    } catch (e) { toast(e.message); return; }
    setRecording(on);
    if (!on) await offerRecording();
  });

  async function fetchText(path) {
    const res = await fetch(path, { cache: 'no-store' });
    if (!res.ok) throw new ApiError(`${path}: ${res.status} ${res.statusText}`, res.status);
    return res.text();
  }

  async function offerRecording() {
    let scenario; let trace;
    try {
      [scenario, trace] = await Promise.all([fetchText('/api/record/scenario'), fetchText('/api/record/trace')]);
    } catch (e) { toast(`The recording could not be fetched: ${e.message}`); return; }
    state.recordUrls.forEach((u) => URL.revokeObjectURL(u));
    const stamp = new Date().toISOString().slice(0, 19).replace(/[-:]/g, '').replace('T', '-');
    const base = `${(state.panel && state.panel.panel || 'panel').replace(/\.cfg$/i, '').replace(/[^\w.-]+/g, '_')}-${stamp}`;
    const scenarioUrl = URL.createObjectURL(new Blob([scenario], { type: 'application/json' }));
    const traceUrl = URL.createObjectURL(new Blob([trace], { type: 'text/plain' }));
    state.recordUrls = [scenarioUrl, traceUrl];
    const download = $('record-download');
    download.href = scenarioUrl;
    download.download = `${base}.json`;
    const traceLink = $('record-trace');
    traceLink.href = traceUrl;
    traceLink.download = `${base}.trace`;
    $('record-cmd').textContent = `panelhost run ${base}.json`;
    $('record-text').innerHTML = '<strong>Recorded.</strong>';
    $('record-result').hidden = false;
  }

  $('record-copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText($('record-cmd').textContent);
      toast('Copied.');
    } catch (e) { toast('The clipboard is not available here; select the command instead.'); }
  });

  // ---- key events ------------------------------------------------------------------

  const hex = (n) => `0x${Number(n).toString(16)}`;

  function addKeys(keys) {
    const list = $('keys');
    for (const k of keys) {
      const li = document.createElement('li');
      li.className = 'key fresh';
      const frame = document.createElement('span');
      frame.className = 'kf';
      frame.textContent = k.frame;
      frame.title = 'frame';
      const name = document.createElement('span');
      name.className = 'kn';
      name.textContent = k.name || hex(k.id);
      const id = document.createElement('code');
      id.className = 'ki';
      id.textContent = hex(k.id);
      const value = document.createElement('span');
      value.className = 'kv';
      value.textContent = String(k.value);
      value.title = 'value';
      li.append(frame, name, id, value);
      list.prepend(li);
    }
    while (list.children.length > KEYS_SHOWN) list.lastElementChild.remove();
    $('keys-empty').hidden = list.children.length > 0;
  }

  $('keys-clear').addEventListener('click', () => {
    $('keys').replaceChildren();
    $('keys-empty').hidden = false;
  });

  // ---- tokens ---------------------------------------------------------------------

  const tokenRows = new Map();  // number -> { row, input, error, value }

  const showValue = (v) => String(v);

  function buildTokens(tokens) {
    const body = $('tokens');
    body.replaceChildren();
    tokenRows.clear();
    for (const t of tokens) {
      const row = document.createElement('tr');
      row.dataset.token = t.number;
      const num = document.createElement('th');
      num.scope = 'row';
      num.innerHTML = `${t.number}<small>${hex(t.number)}</small>`;
      const name = document.createElement('td');
      name.className = 'tname';
      name.textContent = t.name || '';
      const cell = document.createElement('td');
      const input = document.createElement('input');
      input.type = 'text';
      input.spellcheck = false;
      input.autocomplete = 'off';
      input.className = 'tvalue';
      input.setAttribute('aria-label', `Token ${t.number}${t.name ? ` ${t.name}` : ''}`);
      input.value = showValue(t.value);
      const error = document.createElement('div');
      error.className = 'terror';
      error.setAttribute('role', 'alert');
      cell.append(input, error);
      row.append(num, name, cell);
      body.append(row);
      const entry = { row, input, error, value: t.value, editing: false };
      tokenRows.set(t.number, entry);
      input.addEventListener('input', () => { entry.editing = true; row.classList.add('editing'); });
      input.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') { e.preventDefault(); submitToken(t.number); }
        if (e.key === 'Escape') { cancelEdit(entry); input.blur(); }
      });
      input.addEventListener('blur', () => { if (entry.editing && !entry.error.textContent) cancelEdit(entry); });
    }
    filterTokens();
  }

  function cancelEdit(entry) {
    entry.editing = false;
    entry.row.classList.remove('editing', 'bad');
    entry.error.textContent = '';
    entry.input.value = showValue(entry.value);
  }

  function setTokenValue(number, value) {
    const entry = tokenRows.get(number);
    if (!entry) return;
    const changed = showValue(entry.value) !== showValue(value);
    entry.value = value;
    if (!entry.editing) entry.input.value = showValue(value);
    if (changed) {
      entry.row.classList.remove('changed');
      void entry.row.offsetWidth;  // restart the highlight
      entry.row.classList.add('changed');
    }
  }

  // A plain decimal number goes as a JSON number; anything else (nan, inf,
  // a mistake) as the text typed, for the server to read or refuse.
  function tokenValue(text) {
    const t = text.trim();
    if (/^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(t)) {
      const n = Number(t);
      if (Number.isFinite(n)) return n;
    }
    return t;
  }

  async function submitToken(number) {
    const entry = tokenRows.get(number);
    try {
      const answer = await api('POST', '/api/tokens', { token: number, value: tokenValue(entry.input.value) });
      entry.editing = false;
      entry.row.classList.remove('editing', 'bad');
      entry.error.textContent = '';
      setTokenValue(number, answer && 'value' in answer ? answer.value : entry.input.value);
    } catch (e) {
      entry.row.classList.add('bad');
      entry.error.textContent = e.message;
    }
  }

  function filterTokens() {
    const q = $('tokens-filter').value.trim().toLowerCase();
    for (const [number, entry] of tokenRows) {
      const text = `${number} ${hex(number)} ${entry.row.querySelector('.tname').textContent}`.toLowerCase();
      entry.row.hidden = q !== '' && !text.includes(q);
    }
  }
  $('tokens-filter').addEventListener('input', filterTokens);

  // ---- mouse ----------------------------------------------------------------------

  // A pointer position in panel pixels. clientX/Y and the canvas box are both
  // CSS pixels, so the ratio of the canvas' pixel width to its box width covers
  // zoom, fitting and devicePixelRatio alike. Points outside the canvas are
  // kept (a drag goes on outside its area; the server clamps).
  state.panelPoint = (e) => panelPoint(e);
  state.applyZoom = () => applyZoom();
  function panelPoint(e) {
    const r = canvas.getBoundingClientRect();
    return {
      x: Math.floor((e.clientX - r.left) * canvas.width / r.width),
      y: Math.floor((e.clientY - r.top) * canvas.height / r.height),
    };
  }

  // Mouse actions go one at a time and in order; moves that pile up behind a
  // slow answer are merged into the newest one.
  const mouseQueue = [];
  let mouseBusy = false;

  function sendMouse(action, p) {
    const last = mouseQueue[mouseQueue.length - 1];
    if (action === 'move' && last && last.action === 'move') {
      last.x = p.x; last.y = p.y;
    } else {
      mouseQueue.push({ x: p.x, y: p.y, action });
    }
    pumpMouse();
  }

  async function pumpMouse() {
    if (mouseBusy) return;
    mouseBusy = true;
    while (mouseQueue.length) {
      const m = mouseQueue.shift();
      if (m.action === 'press') state.moveRefused = false;
      try {
        const answer = await api('POST', '/api/mouse', m);
        if (m.action === 'press') showPressed(answer, m);
      } catch (e) {
        // A refused move (too many in one frame) is said once per press.
        if (m.action !== 'move' || !state.moveRefused) toast(e.message);
        if (m.action === 'move') state.moveRefused = true;
      }
    }
    mouseBusy = false;
  }

  function gaugeAt(name, instance) {
    const gauges = (state.panel && state.panel.gauges) || [];
    return gauges.find((g) => g.name === name && (instance === undefined || g.instance === instance));
  }

  function where(p, answer) {
    let text = `panel ${p.x}, ${p.y}`;
    if (answer && answer.gauge) {
      const g = gaugeAt(answer.gauge, answer.instance);
      text = `${answer.gauge}${answer.instance > 1 ? ` #${answer.instance}` : ''}`
        + (g ? ` · gauge ${p.x - g.x}, ${p.y - g.y}` : '') + ` · ${text}`;
    }
    return text;
  }

  function showPressed(answer, p) {
    if (!answer) return;
    let text = where(p, answer);
    if (answer.kind) text += ` · ${answer.kind} area ${answer.area}`;
    $('where').textContent = text;
    if (answer.kind === 'drag' && state.pressed !== null) canvas.style.cursor = 'grabbing';
  }

  canvas.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || state.pressed !== null) return;
    e.preventDefault();
    canvas.focus({ preventScroll: true });
    // Capture: moves and the release outside the canvas still reach the drag.
    canvas.setPointerCapture(e.pointerId);
    state.pressed = e.pointerId;
    const p = panelPoint(e);
    state.lastSent = p;
    hideTooltip();
    sendMouse('press', p);
  });

  canvas.addEventListener('pointermove', (e) => {
    const p = panelPoint(e);
    if (state.pressed === e.pointerId) {
      if (state.lastSent && p.x === state.lastSent.x && p.y === state.lastSent.y) return;
      state.lastSent = p;
      sendMouse('move', p);
      return;
    }
    if (state.pressed === null) askHover(p);
  });

  function release(e) {
    if (state.pressed !== e.pointerId) return;
    state.pressed = null;
    const p = e.type === 'lostpointercapture' ? (state.lastSent || panelPoint(e)) : panelPoint(e);
    sendMouse('release', p);
    state.lastSent = null;
    askHover(p);
  }
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('lostpointercapture', release);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  canvas.addEventListener('pointerenter', () => { state.hover.inside = true; });
  canvas.addEventListener('pointerleave', () => {
    state.hover.inside = false;
    if (state.pressed === null) hideTooltip();
  });

  // ---- hover: cursor and tooltip -----------------------------------------------------

  // The simulator's arrow cursors, drawn here so the page needs no files.
  function arrowCursor(degrees, fallback) {
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
      + `<g transform="rotate(${degrees} 12 12)">`
      + '<polygon points="12,2 21,12 15.5,12 15.5,22 8.5,22 8.5,12 3,12" fill="white" stroke="black" '
      + 'stroke-width="1.5" stroke-linejoin="round"/></g></svg>';
    return `url("data:image/svg+xml,${encodeURIComponent(svg)}") 12 12, ${fallback}`;
  }
  const CURSORS = {
    normal: 'default',
    hand: 'pointer',
    uparrow: arrowCursor(0, 'n-resize'),
    rightarrow: arrowCursor(90, 'e-resize'),
    downarrow: arrowCursor(180, 's-resize'),
    leftarrow: arrowCursor(270, 'w-resize'),
    grab: 'grab',
    crosshair: 'crosshair',
    none: 'none',
  };

  function askHover(p) {
    const h = state.hover;
    h.point = p;
    if (h.busy || h.timer) return;
    const wait = h.last + HOVER_EVERY_MS - performance.now();
    if (wait > 0) {
      h.timer = setTimeout(() => { h.timer = 0; askHover(h.point); }, wait);
      return;
    }
    h.busy = true;
    h.last = performance.now();
    const asked = p;
    api('GET', `/api/hover?x=${asked.x}&y=${asked.y}`).then((answer) => {
      h.busy = false;
      if (state.pressed === null && h.inside) showHover(asked, answer);
      if (h.point !== asked) askHover(h.point);
    }, () => {
      h.busy = false;
    });
  }

  function showHover(p, answer) {
    canvas.style.cursor = (answer && CURSORS[answer.cursor]) || 'default';
    $('where').textContent = where(p, answer);
    if (answer && answer.tooltip) showTooltip(p, answer.tooltip);
    else hideTooltip();
  }

  function showTooltip(p, text) {
    const tip = $('tooltip');
    tip.textContent = text;
    tip.hidden = false;
    // Place it below and to the right of the pointer, inside the visible stage.
    const r = canvas.getBoundingClientRect();
    const scale = r.width / canvas.width;
    let left = (p.x + 0.5) * scale + 14;
    let top = (p.y + 0.5) * scale + 18;
    const wrap = canvas.parentElement.getBoundingClientRect();
    const tw = tip.offsetWidth; const th = tip.offsetHeight;
    if (left + tw > wrap.width) left = Math.max(0, (p.x + 0.5) * scale - tw - 10);
    if (top + th > wrap.height) top = Math.max(0, (p.y + 0.5) * scale - th - 10);
    tip.style.left = `${left}px`;
    tip.style.top = `${top}px`;
  }

  function hideTooltip() { $('tooltip').hidden = true; }

  connect();
})();
