// The inspector: in inspect mode the element under the pointer, as the host
// tells it (GET /api/inspect), is listed with its gauge, state, tokens and
// mouse area, and outlined over the panel. A click pins the element on top;
// the pinned entry is asked again (GET /api/element) after every frame that
// changed something, so it follows the panel live.
'use strict';

(() => {
  const page = window.panelPage;
  const $ = (id) => document.getElementById(id);
  const canvas = $('panel');
  const ASK_EVERY_MS = 80;

  const inspector = {
    on: false,
    pinned: null,       // { gauge, instance, element }
    last: null,         // the last answer shown
    busy: false, point: null, timer: 0, asked: 0,
    refreshing: false, again: false,
  };
  page.inspector = inspector;

  const hex = (n) => `0x${Number(n).toString(16)}`;

  function el(tag, props = {}, ...children) {
    const e = document.createElement(tag);
    Object.assign(e, props);
    e.append(...children.filter((c) => c !== null && c !== undefined));
    return e;
  }

  // A rectangle in panel pixels, drawn over the canvas at its zoom.
  function outline(box, node) {
    if (!box) { node.hidden = true; return; }
    const r = canvas.getBoundingClientRect();
    const scale = r.width / canvas.width;
    node.style.left = `${box.x * scale}px`;
    node.style.top = `${box.y * scale}px`;
    node.style.width = `${box.width * scale}px`;
    node.style.height = `${box.height * scale}px`;
    node.hidden = false;
  }

  function row(dl, term, value) {
    dl.append(el('dt', { textContent: term }), el('dd', {}, value));
  }

  function valueText(v) { return typeof v === 'number' ? String(Math.round(v * 1e6) / 1e6) : String(v); }

  function elementBlock(e, pinned) {
    const head = el('div', { className: 'insp-head' },
      el('strong', { textContent: `element ${e.element}` }), ` of ${e.count} · `,
      el('span', { className: 'insp-kind', textContent: e.kind }));
    const dl = el('dl', { className: 'insp' });
    if (e.bitmap !== null) row(dl, 'bitmap', `${e.bitmap} (${hex(e.bitmap)})`);
    const flags = [e.hidden ? 'hidden' : 'shown', e.bright ? 'bright' : 'not bright'].join(', ');
    row(dl, 'state', flags);
    if (e.text !== null) row(dl, 'text', el('code', { className: 'insp-text', textContent: JSON.stringify(e.text) }));
    const values = el('span', { className: 'insp-values' });
    for (const [axis, v] of Object.entries(e.values || {})) {
      const plot = el('button', { type: 'button', className: 'tiny plot-add', title: `Plot ${axis}`, textContent: '∿' });
      plot.dataset.axis = axis;
      plot.addEventListener('click', () => document.dispatchEvent(new CustomEvent('plot:add', {
        detail: { gauge: e.gauge, instance: e.instance, element: e.element, axis },
      })));
      values.append(el('span', { className: 'insp-value' }, `${axis} `, el('code', { textContent: valueText(v) }), plot));
    }
    if (Object.keys(e.values || {}).length) row(dl, 'values', values);
    const sources = el('span', { className: 'insp-sources' });
    for (const t of e.sources || []) {
      const plot = el('button', { type: 'button', className: 'tiny plot-add', title: `Plot token ${t.number}`, textContent: '∿' });
      plot.addEventListener('click', () => document.dispatchEvent(new CustomEvent('plot:add', { detail: { token: t.number } })));
      sources.append(el('span', { className: 'insp-token' },
        el('code', { textContent: `${t.number}` }), ` ${t.name || hex(t.number)} = `,
        el('code', { textContent: valueText(t.value) }), plot));
    }
    row(dl, 'reads', (e.sources || []).length ? sources : 'no token');
    const block = el('div', { className: `insp-element${pinned ? ' pinned' : ''}` }, head, dl);
    block.dataset.element = e.element;
    return block;
  }

  function gaugeBlock(g) {
    const name = el('strong', { className: 'insp-gauge', textContent: g.name });
    const parts = [name];
    if (g.instance > 1) parts.push(` #${g.instance}`);
    if (!g.built) parts.push(' · not built (placeholder)');
    parts.push(el('span', { className: 'dim', textContent: ` · panel.cfg line ${g.line}` }));
    const block = el('div', { className: 'insp-gauge-line' }, ...parts);
    if (g.parameter) block.append(el('div', { className: 'dim' }, 'parameter ', el('code', { textContent: g.parameter })));
    return block;
  }

  function areaBlock(a) {
    const dl = el('dl', { className: 'insp' });
    row(dl, 'mouse area', `${a.index}${a.kind ? ` · ${a.kind}` : ''} · cursor ${a.cursor}`);
    if (a.tooltip) row(dl, 'tooltip', a.tooltip);
    return dl;
  }

  function show(answer, pinnedEntry) {
    const box = $('inspector');
    const out = [];
    inspector.last = answer;
    if (pinnedEntry) {
      out.push(el('div', { className: 'insp-gauge-line' }, el('strong', { className: 'insp-gauge', textContent: pinnedEntry.gauge }),
        pinnedEntry.instance > 1 ? ` #${pinnedEntry.instance}` : ''));
      out.push(elementBlock(pinnedEntry, true));
      outline(pinnedEntry.box, $('outline'));
      $('area-outline').hidden = true;
    } else if (!answer || !answer.gauge) {
      out.push(el('p', { className: 'empty', textContent: answer ? `No gauge at ${answer.x}, ${answer.y}.` : 'Point at the panel; click to pin an element.' }));
      $('outline').hidden = true;
      $('area-outline').hidden = true;
    } else {
      out.push(gaugeBlock(answer.gauge));
      const [top, ...below] = answer.elements;
      if (top) out.push(elementBlock(top, false));
      else if (answer.gauge.built) out.push(el('p', { className: 'empty', textContent: 'No element draws here.' }));
      if (below.length) {
        const more = el('details', { className: 'insp-below' }, el('summary', { textContent: `${below.length} below it` }));
        below.forEach((e) => more.append(elementBlock(e, false)));
        out.push(more);
      }
      if (answer.area) out.push(areaBlock(answer.area));
      outline(top ? top.box : answer.gauge.box, $('outline'));
      outline(answer.area ? answer.area.box : null, $('area-outline'));
    }
    box.replaceChildren(...out);
    $('inspector-mode').textContent = inspector.pinned ? 'pinned' : (inspector.on ? 'hover' : 'off');
    $('inspector-unpin').hidden = !inspector.pinned;
  }

  function ask(p) {
    inspector.point = p;
    if (inspector.busy || inspector.timer || inspector.pinned) return;
    const wait = inspector.asked + ASK_EVERY_MS - performance.now();
    if (wait > 0) {
      inspector.timer = setTimeout(() => { inspector.timer = 0; ask(inspector.point); }, wait);
      return;
    }
    inspector.busy = true;
    inspector.asked = performance.now();
    const asked = p;
    page.api('GET', `/api/inspect?x=${asked.x}&y=${asked.y}`).then((answer) => {
      inspector.busy = false;
      if (inspector.on && !inspector.pinned) show(answer);
      if (inspector.point !== asked) ask(inspector.point);
    }, (e) => { inspector.busy = false; page.toast(e.message); });
  }

  // One question at a time; a frame arriving meanwhile asks once more when
  // the answer is in, since that answer may predate the frame (dropping it
  // would leave the entry stale on a panel that then rests).
  async function refreshPinned() {
    if (inspector.refreshing) { inspector.again = true; return; }
    inspector.refreshing = true;
    try {
      do {
        inspector.again = false;
        const p = inspector.pinned;
        if (!p) break;
        try {
          const entry = await page.api('GET', `/api/element?gauge=${encodeURIComponent(p.gauge)}&instance=${p.instance}&element=${p.element}`);
          if (inspector.pinned === p) show(null, entry);
        } catch (e) {
          // The gauge went (another aircraft): nothing left to follow.
          if (inspector.pinned === p) { inspector.pinned = null; show(null); }
        }
      } while (inspector.again);
    } finally {
      inspector.refreshing = false;
    }
  }

  function setOn(on) {
    inspector.on = on;
    const b = $('inspect');
    b.setAttribute('aria-pressed', on ? 'true' : 'false');
    canvas.classList.toggle('inspecting', on);
    if (on) $('inspector-card').hidden = false;
    if (!on && !inspector.pinned) {
      $('outline').hidden = true;
      $('area-outline').hidden = true;
    }
    show(inspector.last && !inspector.pinned ? inspector.last : null);
    if (inspector.pinned) refreshPinned();
  }
  inspector.toggle = () => setOn(!inspector.on);

  $('inspect').addEventListener('click', () => inspector.toggle());
  $('inspector-unpin').addEventListener('click', () => { inspector.pinned = null; show(null); });

  // In inspect mode the pointer belongs to the inspector: presses do not
  // reach the gauges (listened for before the page's own handlers).
  const wrap = canvas.parentElement;
  wrap.addEventListener('pointermove', (e) => {
    if (inspector.on && e.target === canvas) ask(page.panelPoint(e));
  });
  wrap.addEventListener('pointerdown', (e) => {
    if (!inspector.on || e.target !== canvas || e.button !== 0) return;
    e.stopImmediatePropagation();
    e.preventDefault();
    const p = page.panelPoint(e);
    page.api('GET', `/api/inspect?x=${p.x}&y=${p.y}`).then((answer) => {
      const top = answer.elements && answer.elements[0];
      if (!top) { inspector.pinned = null; show(answer); return; }
      inspector.pinned = { gauge: top.gauge, instance: top.instance, element: top.element };
      show(null, top);
    }, (err) => page.toast(err.message));
  }, true);

  document.addEventListener('panel:frame', () => refreshPinned());
  document.addEventListener('panel:info', () => {
    if (inspector.pinned) refreshPinned();
    else if (!inspector.on) { $('outline').hidden = true; $('area-outline').hidden = true; }
  });
  window.addEventListener('resize', () => {
    if (inspector.pinned) refreshPinned();
  });
})();
