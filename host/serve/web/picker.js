// The aircraft picker (GET /api/aircraft, POST /api/aircraft/switch), the panel.cfg report (what
// the host did not draw or use, and the gauges' parameters) and the picture
// download, named after the panel and frame.
'use strict';

(() => {
  const page = window.panelPage;
  const $ = (id) => document.getElementById(id);

  async function load() {
    let listed;
    try {
      listed = await page.api('GET', '/api/aircraft');
    } catch (e) { page.toast(`The aircraft could not be listed: ${e.message}`); return; }
    const aircraft = $('aircraft');
    aircraft.replaceChildren(...listed.aircraft.map((a) => {
      const o = new Option(a.name, a.id, false, a.current);
      o.title = a.panel;
      return o;
    }));
    const state = $('state');
    const none = new Option('no state file', '');
    state.replaceChildren(none, ...listed.states.map((s) => new Option(s.name, s.id, false, s.name === listed.state)));
    $('fly').disabled = listed.aircraft.length === 0;
  }

  $('fly').addEventListener('click', async () => {
    const chosen = $('aircraft').selectedOptions[0];
    if (!chosen) return;
    const stateName = $('state').selectedOptions[0] ? $('state').selectedOptions[0].textContent : '';
    $('fly').disabled = true;
    try {
      const info = await page.api('POST', '/api/aircraft/switch', { aircraft: chosen.value, state: $('state').value });
      page.toast(`Flying ${info.panel} with ${$('state').value ? `state ${stateName}` : 'no state file'}.`, true);
      await page.resync();
    } catch (e) {
      page.toast(`${chosen.textContent} was not loaded: ${e.message}. The panel flown is unchanged.`);
    } finally {
      $('fly').disabled = false;
      load();
    }
  });

  function report(info) {
    const out = [];
    const gauges = (info.gauges || []).filter((g) => g.parameter);
    const section = (title, items) => {
      if (!items.length) return;
      const h = document.createElement('h3');
      h.textContent = title;
      const ul = document.createElement('ul');
      ul.append(...items.map((text) => { const li = document.createElement('li'); li.textContent = text; return li; }));
      out.push(h, ul);
    };
    section('Not drawn', (info.not_drawn || []).map((n) => `line ${n.line}: ${n.key} in [${n.section}], ${n.why}`));
    section('Not used', (info.not_used || []).map((u) => `${u.name} (line${u.lines.length > 1 ? 's' : ''} ${u.lines.join(', ')})`));
    section('Parameters', gauges.map((g) => `line ${g.line}: ${g.name}: ${g.parameter}`));
    section('Not built (placeholders)', (info.gauges || []).filter((g) => !g.built).map((g) => `line ${g.line}: ${g.name}`));
    if (!out.length) {
      const p = document.createElement('p');
      p.className = 'empty';
      p.textContent = 'Every line is drawn and used.';
      out.push(p);
    }
    $('cfg').replaceChildren(...out);
    const notDrawn = (info.not_drawn || []).length;
    $('cfg-summary').textContent = `${info.state ? `state ${info.state} · ` : ''}${notDrawn} not drawn, ${(info.not_used || []).length} not used`;
  }

  // The picture as the host draws it, named after the panel and the frame.
  $('picture').addEventListener('click', () => {
    const name = (page.panel && page.panel.panel || 'panel').replace(/\.cfg$/i, '').replace(/[^\w.-]+/g, '_');
    $('picture').download = `${name}-frame${page.frame}.png`;
  });

  document.addEventListener('panel:info', (e) => { report(e.detail); load(); });
})();
