// The history under the game, fetched when the player first opens it: the latest runs, the best
// run of each text and the totals, a picture of speed and accuracy over the runs, the last run's
// line to share, the history file itself, and a practice text of the characters missed most.
// The history's module (historylib.js and .wasm) reads the history with the same code as
// "velmorin history" and makes that text as "velmorin add --weak" does. All of it follows the
// page's language.
'use strict';
(function () {
  // What the history says and draws, in the page's language (texts.js).
  const texts = velmorinTexts, t = texts.t;
  const LATEST = 0, BEST = 1, ALL = 2;  // the module's tables
  const STARTED = 0;                    // its column of the start
  const HISTORY = '/play/history.csv';

  const page = velmorinPage;
  const view = document.getElementById('historyview');
  let lib = null;
  const ui = {};  // the parts of the view that stay: the buttons, the message, the tables' place

  function element(tag, attributes, ...children) {
    const e = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) e.setAttribute(name, value);
    e.append(...children);
    return e;
  }

  function loadlibrary() {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'historylib.js';
      script.onload = () => velmorinHistoryLibrary().then(resolve, reject);
      script.onerror = reject;
      document.head.appendChild(script);
    });
  }

  // Bytes into the module's buffer, and the module's strings out.
  function libput(bytes) { lib.HEAPU8.set(bytes, lib._vh_buffer(bytes.length)); }
  const libtext = pointer => lib.UTF8ToString(pointer);
  const encode = text => new TextEncoder().encode(text);
  function joined(first, second) {
    const bytes = new Uint8Array(first.length + second.length);
    bytes.set(first);
    bytes.set(second, first.length);
    return bytes;
  }
  function readfile(path) {
    try { return FS.readFile(path); } catch (e) { return null; }
  }

  // The history read anew by the module: its runs, or -1 when it cannot be read.
  function readhistory() {
    const exists = FS.analyzePath(HISTORY).exists;
    const bytes = exists ? readfile(HISTORY) : new Uint8Array(0);
    if (!bytes) return -1;
    libput(bytes);
    return lib._vh_read();
  }

  function table(which) {
    const rows = lib._vh_rows(which);
    const head = element('tr', {}, ...t('headings').map(h => element('th', { scope: 'col' }, h)));
    const body = [];
    for (let r = 0; r < rows; ++r)
      body.push(element('tr', {}, ...t('headings').map((h, c) => element('td', {}, libtext(lib._vh_cell(which, r, c))))));
    return element('table', { class: 'runs' }, element('thead', {}, head), element('tbody', {}, ...body));
  }

  // ---- the picture, as velmorin history --plot draws it ----

  const SVG = 'http://www.w3.org/2000/svg';
  const WIDTH = 1200, HEIGHT = 760, LEFT = 92, RIGHT = 36, TOP = 108, BOTTOM = 78, PANEL_GAP = 34, INSET = 10;
  const CROWDED = 1500, CROWDED_PATH = 256;
  const INK = '#222831', MUTED = '#5c6370', GRID = '#e3e6ea', PANEL = '#fafbfc', FRAME = '#b8bec6',
    LINE = '#1b2a3a', SHORT = '#2f6fb5', LONG = '#e8710a';

  function shape(tag, attributes) {
    const e = document.createElementNS(SVG, tag);
    for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
    return e;
  }
  function label(text, x, y, size, colour, anchor = 'start', extra = {}) {
    const e = shape('text', { x, y, 'font-size': size, fill: colour, 'text-anchor': anchor, 'dominant-baseline': 'central', ...extra });
    e.textContent = text;
    return e;
  }
  // A step of 1, 2 or 5 times a power of ten that cuts `range` into about `parts`.
  function nicestep(range, parts) {
    const raw = Math.max(range / parts, 1e-9);
    const power = 10 ** Math.floor(Math.log10(raw));
    for (const m of [1, 2, 5, 10]) if (raw <= m * power) return m * power;
    return 10 * power;
  }
  // A circle for a run, a diamond for a long one; where they crowd, squares (a circle at that
  // size) in paths of a few hundred.
  function markpath(long, x, y, r, crowded) {
    if (long) {
      const d = r * 1.35;
      return `M${x.toFixed(1)} ${(y - d).toFixed(1)}l${d.toFixed(1)} ${d.toFixed(1)}l${(-d).toFixed(1)} ${d.toFixed(1)}` +
        `l${(-d).toFixed(1)} ${(-d).toFixed(1)}z`;
    }
    if (crowded) return `M${(x - r).toFixed(1)} ${(y - r).toFixed(1)}h${2 * r}v${2 * r}h${-2 * r}z`;
    return null;
  }

  function picture(n) {
    const figures = new Uint32Array(lib.HEAPU8.buffer, lib._vh_figures(), 3 * n).slice();
    const speedof = i => figures[3 * i], accuracyof = i => figures[3 * i + 1], longrun = i => figures[3 * i + 2] === 1;
    const date = i => libtext(lib._vh_cell(ALL, i, STARTED));
    const averaged = lib._vh_window();  // runs the moving average takes
    let longruns = 0, fastest = 0, lowest = 100;
    for (let i = 0; i < n; ++i) {
      longruns += longrun(i);
      fastest = Math.max(fastest, speedof(i));
      lowest = Math.min(lowest, accuracyof(i));
    }
    const crowded = n > CROWDED;
    const radius = n <= 300 ? 4.2 : n <= 1500 ? 3 : 1.5;
    const first = date(0), last = date(n - 1);

    const svg = shape('svg', { viewBox: `0 0 ${WIDTH} ${HEIGHT}`, class: 'picture', role: 'img',
      'font-family': 'sans-serif', lang: t('lang') });
    const title = shape('title', {});
    title.textContent = t('picture');
    svg.append(title, shape('rect', { width: WIDTH, height: HEIGHT, fill: '#fff' }));
    svg.append(label(t('plottitle'), LEFT, 36, 24, INK, 'start', { 'font-weight': 'bold' }));
    svg.append(label(t('subtitle', n, longruns, first.slice(0, 10), last.slice(0, 10)), LEFT, 66, 14, MUTED));

    // The legend, at the right of the subtitle's band: what each mark is, and the average; laid
    // out from the right by its labels' widths once the picture is on the page.
    const legend = shape('g', { class: 'legend' });
    const y = 84;
    const names = [t('average', averaged), t('long'), t('short')].map(t => label(t, 0, y, 13, INK, 'end'));
    const line = shape('line', { y1: y, y2: y, stroke: LINE, 'stroke-width': 2.2 });
    const diamond = shape('path', { fill: LONG, stroke: '#fff' });
    const circle = shape('circle', { cy: y, r: 4.5, fill: SHORT, stroke: '#fff' });
    legend.append(...names, line, diamond, circle);
    svg.append(legend);
    svg.placelegend = () => {
      let x = WIDTH - RIGHT;
      const place = (name, gap) => {
        name.setAttribute('x', x);
        x -= name.getComputedTextLength() + gap;
      };
      place(names[0], 8);
      line.setAttribute('x1', x - 22);
      line.setAttribute('x2', x);
      x -= 44;
      place(names[1], 14);
      diamond.setAttribute('d', markpath(true, x, y, 4.5, false));
      x -= 26;
      place(names[2], 14);
      circle.setAttribute('cx', x);
    };

    const plotleft = LEFT, plotright = WIDTH - RIGHT;
    const middle = TOP + (HEIGHT - TOP - BOTTOM - PANEL_GAP) * 0.56;
    const speedstep = nicestep(Math.max(fastest, 10), 6);
    const accuracystep = nicestep(Math.max(100 - lowest, 5), 4);
    const panels = [
      { top: TOP, bottom: middle, low: 0, high: Math.max(speedstep, Math.ceil(fastest / speedstep) * speedstep),
        step: speedstep, value: speedof, name: t('speed'), kind: 'speed' },
      { top: middle + PANEL_GAP, bottom: HEIGHT - BOTTOM,
        low: Math.max(0, Math.floor((lowest - accuracystep / 2) / accuracystep) * accuracystep), high: 100,
        step: accuracystep, value: accuracyof, name: t('accuracy'), kind: 'accuracy' },
    ];
    for (const p of panels) p.y = v => p.bottom - INSET - (v - p.low) / (p.high - p.low) * (p.bottom - p.top - 2 * INSET);
    const span = plotright - plotleft - 2 * INSET;
    const xof = i => n === 1 ? (plotleft + plotright) / 2 : plotleft + INSET + span * i / (n - 1);

    // The ticks of the runs' axis: the first run and every so many, far enough apart to read.
    const step = Math.max(1, nicestep(n, Math.min(10, span / 110)));
    const ticks = [0];
    for (let run = step; run <= n; run += step) if (run - 1 >= 0.75 * step) ticks.push(run - 1);
    const oneyear = first.slice(0, 4) === last.slice(0, 4);

    for (const p of panels) {
      svg.append(shape('rect', { x: plotleft, y: p.top, width: plotright - plotleft, height: p.bottom - p.top, fill: PANEL }));
      const grid = shape('g', { stroke: GRID, 'stroke-width': 1 });
      for (let v = p.low; v <= p.high + 1e-9; v += p.step) {
        const gy = Math.round(p.y(v)) + 0.5;
        grid.append(shape('line', { x1: plotleft, y1: gy, x2: plotright, y2: gy }));
        svg.append(label(String(+v.toFixed(6)), plotleft - 8, gy, 12, MUTED, 'end'));
      }
      for (const tick of ticks) {
        const tx = Math.round(xof(tick)) + 0.5;
        grid.append(shape('line', { x1: tx, y1: p.top, x2: tx, y2: p.bottom }));
      }
      svg.append(grid);
      svg.append(shape('rect', { x: plotleft + 0.5, y: p.top + 0.5, width: plotright - plotleft - 1,
        height: p.bottom - p.top - 1, fill: 'none', stroke: FRAME }));
      const cy = (p.top + p.bottom) / 2;
      svg.append(label(p.name, 26, cy, 14, INK, 'middle', { transform: `rotate(-90 26 ${cy})` }));
    }
    for (const tick of ticks) {
      const tx = Math.min(Math.max(xof(tick), 40), WIDTH - 40);
      const day = date(tick);
      svg.append(label(oneyear ? day.slice(5, 10) : day.slice(0, 10), tx, panels[1].bottom + 16, 12, MUTED, 'middle'));
      svg.append(label(t('tick', tick + 1), tx, panels[0].bottom + 13, 11, MUTED, 'middle'));
    }
    svg.append(label(t('runs'), (plotleft + plotright) / 2, HEIGHT - 26, 14, INK, 'middle'));

    // Each panel: the moving average under the marks, so that every mark shows whole; over
    // them where they crowd, since they would hide it.
    panels.forEach((p, k) => {
      const clip = shape('clipPath', { id: `historyclip${k}` });
      clip.append(shape('rect', { x: plotleft, y: p.top, width: plotright - plotleft, height: p.bottom - p.top }));
      svg.append(clip);
      const group = shape('g', { 'clip-path': `url(#historyclip${k})`, class: `panel ${p.kind}` });
      // A point a run, or two a pixel where the runs are more.
      const every = Math.max(1, Math.floor(n / (2 * span)));
      const points = [];
      let sum = 0;
      for (let i = 0; i < n; ++i) {
        sum += p.value(i);
        if (i >= averaged) sum -= p.value(i - averaged);
        if (i % every !== 0 && i + 1 !== n) continue;
        points.push(`${xof(i).toFixed(1)},${p.y(sum / Math.min(i + 1, averaged)).toFixed(1)}`);
      }
      const average = shape('polyline', { points: points.join(' '), fill: 'none', stroke: LINE,
        'stroke-width': crowded ? 1.8 : 2.2, 'stroke-opacity': crowded ? 1 : 0.75, 'stroke-linejoin': 'round', class: 'average' });
      const halo = crowded ? shape('polyline', { points: points.join(' '), fill: 'none', stroke: '#fff',
        'stroke-width': 4.5, 'stroke-opacity': 0.85, 'stroke-linejoin': 'round' }) : null;
      if (!crowded) group.append(average);
      for (const long of [false, true]) {
        let path = '', inpath = 0;
        const flush = () => {
          group.append(shape('path', { d: path, fill: long ? LONG : SHORT, 'fill-opacity': 0.35,
            class: long ? 'marks long' : 'marks', 'data-marks': inpath }));
          path = '';
          inpath = 0;
        };
        for (let i = 0; i < n; ++i) {
          if (longrun(i) !== long) continue;
          const mx = xof(i), my = p.y(p.value(i));
          if (crowded) {
            path += markpath(long, mx, my, radius, true);
            if (++inpath === CROWDED_PATH) flush();
          } else if (long) {
            group.append(shape('path', { d: markpath(true, mx, my, radius, false), fill: LONG, stroke: '#fff', class: 'mark long' }));
          } else {
            group.append(shape('circle', { cx: mx.toFixed(1), cy: my.toFixed(1), r: radius, fill: SHORT, stroke: '#fff', class: 'mark' }));
          }
        }
        if (inpath > 0) flush();
      }
      if (crowded) group.append(halo, average);
      svg.append(group);
    });
    return svg;
  }

  // ---- the view ----

  // The last message, made anew when the language changes; a line to share after it.
  let said = null;
  function message(make, line) {
    said = { make, line };
    ui.message.replaceChildren(make());
    if (line) ui.message.append(' ', element('span', { class: 'share', lang: 'zh-CN' }, line));
  }

  // The tables, the totals and the picture of the history as it is now.
  function render() {
    const n = readhistory();
    const parts = [];
    let drawn = null;
    if (n < 0) {
      parts.push(element('p', { class: 'note' }, t('unreadable')));
    } else if (n === 0) {
      parts.push(element('p', {}, t('none')));
    } else {
      parts.push(element('p', {}, t('latest', lib._vh_rows(LATEST), n)), table(LATEST));
      parts.push(element('p', {}, t('best')), table(BEST));
      parts.push(element('p', {}, t('totals', ...[0, 1, 2, 3, 4].map(k => libtext(lib._vh_total(k))))));
      parts.push(element('figure', {}, drawn = picture(n)));
    }
    const skipped = n < 0 ? 0 : lib._vh_skipped();
    if (skipped) parts.push(element('p', { class: 'note' }, t('skipped', skipped)));
    ui.runs.replaceChildren(...parts);
    if (drawn) drawn.placelegend();
    ui.share.disabled = n <= 0;
  }

  async function share() {
    readhistory();
    const line = libtext(lib._vh_share());
    if (!line) return render();
    try {
      await navigator.clipboard.writeText(line);
      message(() => t('copied'), line);
    } catch (e) {
      message(() => t('notcopied'), line);
    }
  }

  function download() {
    const bytes = FS.analyzePath(HISTORY).exists ? readfile(HISTORY) : null;
    if (!bytes) return message(() => t('nohistory'));
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/csv' }));
    link.download = 'history.csv';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // The texts the game lists, handed to the module in UTF-8 (the game's module reads them from
  // GB2312): the shipped ones, then the play folder's.
  function handtexts() {
    [['/shipped', 0], ['/play', 1]].forEach(([folder, which]) => {
      for (const name of FS.readdir(folder)) {
        const path = folder + '/' + name;
        let stat = null;
        try { stat = FS.stat(path); } catch (e) { continue; }
        if (!FS.isFile(stat.mode)) continue;
        libput(encode(name));
        if (!lib._vh_listed(which)) continue;
        page.putbytes(FS.readFile(path));
        if (!Module._vm_practicetext()) continue;
        const text = encode(UTF8ToString(Module._vm_message()));
        libput(joined(text, encode(name)));
        lib._vh_source(which, text.length);
      }
    });
  }

  function makeweak() {
    if (readhistory() < 0) return message(() => t('unreadable'));
    handtexts();
    const made = lib._vh_makeweak();
    const missed = lib._vh_weakcount(0), runs = lib._vh_weakcount(1);
    const fewest = lib._vh_weakcount(2);
    if (made === 1) return message(() => t('weakfew', missed, runs, fewest));
    if (made !== 0) return message(() => t('weaknone'));
    const name = libtext(lib._vh_weak(2)), text = encode(libtext(lib._vh_weak(3)));
    page.putbytes(joined(text, encode(name)));
    const characters = Module._vm_addmade(text.length, ui.replace.checked ? 1 : 0);
    if (characters === -1) return message(() => t('weakthere', name));
    if (characters === -2) return message(() => t('weaknone'));
    if (characters < 0) return message(() => t('weakfailed', name));
    const absent = libtext(lib._vh_weak(1));
    const most = libtext(lib._vh_weak(0));
    message(() => [t('weakadded', name, characters, missed, runs), t('weakmost', most),
      absent ? t('weakabsent', [...absent].length, absent) : ''].filter(Boolean).join(' '));
  }

  function build() {
    ui.runs = element('div', { id: 'historyruns' });
    ui.share = element('button', { id: 'historyshare', type: 'button' }, t('share'));
    ui.download = element('button', { id: 'historydownload', type: 'button' }, t('historydownload'));
    ui.weak = element('button', { id: 'historyweak', type: 'button' }, t('weak'));
    ui.replace = element('input', { id: 'historyreplace', type: 'checkbox' });
    ui.message = element('p', { id: 'historymessage', class: 'note', 'aria-live': 'polite' });
    ui.share.addEventListener('click', share);
    ui.download.addEventListener('click', download);
    ui.weak.addEventListener('click', makeweak);
    const actions = element('p', { class: 'actions' }, ui.share, ' · ', ui.download, ' · ', ui.weak, ' ',
      element('label', {}, ui.replace, ' ' + t('replace')));
    view.replaceChildren(ui.runs, actions, ui.message);
  }

  function show() {
    if (lib) render();
  }

  view.dataset.t = 'loading';
  view.replaceChildren(t('loading'));
  window.velmorinHistory = {
    show,
    // The game added a run: drawn anew now if the history is open, else when it is opened.
    changed() {
      if (document.getElementById('history').open) show();
    },
  };
  // The module's messages in the page's language, as the game's module has them.
  function speak() {
    const asked = texts.language();
    return page.catalogbytes().then(bytes => {
      if (texts.language() !== asked) return;
      libput(bytes);
      lib._vh_catalog();
    });
  }
  texts.onchange(() => {
    if (!ui.runs) return;
    speak().then(() => {
      const replace = ui.replace.checked;
      build();
      ui.replace.checked = replace;
      if (said) message(said.make, said.line);
      show();
    });
  });
  Promise.all([loadlibrary(), page.started]).then(([module]) => {
    lib = module;
    return speak();
  }).then(() => {
    delete view.dataset.t;
    build();
    show();
  }, page.historyfailed);
})();
