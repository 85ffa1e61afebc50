// Plots: tokens (from the token list or the inspector) and element values
// (from the inspector) over the last minute, on one time axis, with the key
// events marked. The host keeps the values, one a frame (POST /api/plot/series picks
// the series, GET /api/plot answers them); uPlot draws them.
'use strict';

(() => {
  const page = window.panelPage;
  const $ = (id) => document.getElementById(id);
  const FPS = 18;
  const POLL_MS = 250;
  const COLOURS = ['#5fb3ff', '#ffb547', '#4fd67a', '#ff4fd8', '#ff5a5a', '#c9a7ff', '#7de3e3', '#e8e8a0'];

  const plot = { series: [], chart: null, timer: 0, busy: false, last: null };
  page.plot = plot;

  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

  async function setSeries(series) {
    try {
      const answer = await page.api('POST', '/api/plot/series', { series });
      plot.series = series;
      $('plot-error').hidden = true;
      $('plot-card').hidden = series.length === 0;
      draw(answer, true);
      schedule();
    } catch (e) {
      page.toast(e.message);
    }
  }

  function add(asked) {
    if (plot.series.some((s) => same(s, asked))) return;
    setSeries([...plot.series, asked]);
  }

  document.addEventListener('plot:add', (e) => add(e.detail));
  $('plot-clear').addEventListener('click', () => setSeries([]));

  function schedule() {
    clearTimeout(plot.timer);
    if (!plot.series.length) return;
    plot.timer = setTimeout(poll, POLL_MS);
  }

  async function poll() {
    if (plot.busy) return;
    plot.busy = true;
    try {
      draw(await page.api('GET', '/api/plot'), false);
    } catch (e) {
      $('plot-error').textContent = `The plot could not be read: ${e.message}`;
      $('plot-error').hidden = false;
    } finally {
      plot.busy = false;
      schedule();
    }
  }

  // The series on one axis of seconds before the newest frame.
  function columns(answer) {
    const now = answer.frame;
    let first = now;
    for (const s of answer.series) if (s.values.length) first = Math.min(first, s.first);
    const xs = [];
    for (let f = first; f <= now; f++) xs.push((f - now) / FPS);
    const data = [xs];
    for (const s of answer.series) {
      const ys = new Array(xs.length).fill(null);
      s.values.forEach((v, i) => {
        const at = s.first + i - first;
        if (at >= 0 && at < ys.length) ys[at] = v;
      });
      data.push(ys);
    }
    return data;
  }

  function draw(answer, rebuild) {
    plot.last = answer;
    const box = $('plot');
    const labels = answer.series.map((s) => s.label);
    const data = columns(answer);
    const keys = (answer.keys || []).map((k) => ({ x: (k.frame - answer.frame) / FPS, name: k.name }));
    if (rebuild || !plot.chart || plot.chart.series.length !== labels.length + 1) {
      if (plot.chart) { plot.chart.destroy(); plot.chart = null; }
      if (!labels.length) return;
      const opts = {
        width: Math.max(200, box.clientWidth || 360),
        height: 180,
        scales: { x: { time: false } },
        axes: [
          { stroke: '#8b93a0', grid: { stroke: '#2c3038' }, ticks: { stroke: '#2c3038' }, label: 'seconds' },
          { stroke: '#8b93a0', grid: { stroke: '#2c3038' }, ticks: { stroke: '#2c3038' } },
        ],
        legend: { live: true },
        // One value a frame, held until the next: drawn as steps.
        series: [{ label: 'seconds' }, ...labels.map((label, i) => ({
          label, stroke: COLOURS[i % COLOURS.length], width: 1.5, spanGaps: false, points: { show: false },
          paths: uPlot.paths.stepped({ align: 1 }),
        }))],
        hooks: {
          // The key events sent meanwhile, as thin lines with their names.
          draw: [(u) => {
            const ctx = u.ctx;
            ctx.save();
            ctx.strokeStyle = 'rgba(255, 79, 216, 0.7)';
            ctx.fillStyle = '#ff4fd8';
            ctx.font = `${10 * devicePixelRatio}px sans-serif`;
            ctx.lineWidth = devicePixelRatio;
            for (const k of plot.keys || []) {
              const x = Math.round(u.valToPos(k.x, 'x', true));
              if (x < u.bbox.left || x > u.bbox.left + u.bbox.width) continue;
              ctx.beginPath();
              ctx.moveTo(x, u.bbox.top);
              ctx.lineTo(x, u.bbox.top + u.bbox.height);
              ctx.stroke();
              ctx.fillText(String(k.name), x + 3 * devicePixelRatio, u.bbox.top + 10 * devicePixelRatio);
            }
            ctx.restore();
          }],
        },
      };
      plot.keys = keys;
      plot.chart = new uPlot(opts, data, box);
      return;
    }
    plot.keys = keys;
    plot.chart.setData(data);
  }

  // Each token row gets a button that plots it.
  document.addEventListener('panel:info', (e) => {
    for (const row of document.querySelectorAll('#tokens tr[data-token]')) {
      const number = Number(row.dataset.token);
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'tiny plot-add';
      b.textContent = '∿';
      b.title = `Plot token ${number}`;
      b.addEventListener('click', () => add({ token: number }));
      row.querySelector('th').append(b);
    }
    // Frames count from 0 again on another panel: ask afresh.
    if (plot.series.length) setSeries(plot.series.filter((s) => 'token' in s));
    void e;
  });
  window.addEventListener('resize', () => {
    if (plot.chart) plot.chart.setSize({ width: Math.max(200, $('plot').clientWidth), height: 180 });
  });
})();
