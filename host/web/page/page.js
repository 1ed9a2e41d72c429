// The page around the game: the canvas the host draws into, a running test's figures, keys, the
// input method's text and the pointer into the program, the play folder's saves and locks
// (folder.js keeps it in IndexedDB), the player's files, the ending, and the history, whose
// script is fetched when the player first opens it; all in the player's language (texts.js).
'use strict';
(function () {
  const $ = id => document.getElementById(id);
  const canvas = $('screen'), field = $('field'), stage = $('stage');
  const context = canvas.getContext('2d', { alpha: false });
  const PLAY = '/play';
  const folder = velmorinFolder;
  const texts = velmorinTexts, t = texts.t;
  const locks = new Map();  // each file's lock for the program: 0 asked, 1 held, 2 not had; and its letting go
  let image = null, running = false;
  let ready;  // the game's module has started: its play folder is there
  const started = new Promise(resolve => { ready = resolve; });

  // The last message, made anew when the language changes.
  let said = null;
  function say(make) {
    said = make;
    $('message').textContent = make();
  }
  function wake() { if (Module.velmorinWake) Module.velmorinWake(); }

  // The program's waits. Most end at the PC's next timer tick, 18.2 times a second, and making a
  // timer for each costs the page more than the wait's own work: a wait that ends at a tick takes
  // a repeating timer instead when that fires just after (never before: the page's clock is
  // coarse, and a wake before the tick is a second wake), and that timer begins at a tick whose
  // wait took a timeout of its own. Its whole milliseconds run a little longer than a tick, so it
  // falls behind by a little more each tick until the next such timeout puts it right; after two
  // fires with no wait for it, it stops.
  const TICK = 65536000 / 1193182;  // milliseconds
  const TICKLATE = [0.25, 2];  // how much later than the wait's end the repeating timer may fire
  const ticker = { id: 0, period: 0, next: 0, idle: 0, armed: false };
  let timeout = 0;
  function wait(millis, attick) {
    const due = performance.now() + millis;
    const period = Math.ceil(TICK / Module.velmorinClockRate);
    if (attick && ticker.id && ticker.period === period && ticker.next - due >= TICKLATE[0] && ticker.next - due <= TICKLATE[1]) {
      ticker.armed = true;
      return;
    }
    timeout = setTimeout(timedout, Math.ceil(millis), attick && period >= 10 ? period : 0);
  }
  function timedout(period) {
    timeout = 0;
    if (period) {
      clearInterval(ticker.id);
      Object.assign(ticker, { id: setInterval(tickfired, period), period, next: performance.now() + period, idle: 0 });
    }
    Module.velmorinDone();
  }
  function tickfired() {
    const now = performance.now();
    do ticker.next += ticker.period; while (ticker.next <= now);  // beats the browser skipped
    if (ticker.armed) {
      ticker.idle = 0;
      Module.velmorinDone();
    } else if (++ticker.idle > 2) {
      clearInterval(ticker.id);
      ticker.id = 0;
    }
  }
  // A string into the program's buffer, as UTF-8.
  function put(text) {
    const size = lengthBytesUTF8(text) + 1;
    stringToUTF8(text, Module._vm_buffer(size), size);
  }
  function putbytes(bytes) { Module.HEAPU8.set(bytes, Module._vm_buffer(bytes.length)); }

  function storagenote() {
    const note = $('storage');
    const state = running ? Module._vm_storage() : (Module.velmorinStorage ? 0 : 3);
    note.textContent = state === 3 ? t('nostorage') : state === 2 ? t('storagefailed') : '';
    note.hidden = note.textContent === '';
  }

  // The game starts once the folder holds what IndexedDB keeps, or never while another tab runs
  // it in a browser that cannot lock between tabs.
  function preparefolder() {
    FS.mkdir(PLAY);
    addRunDependency('play');
    folder.alone().then(async alone => {
      if (!alone) {
        $('elsewhere').hidden = false;
        return;
      }
      folder.claim(true);
      Module.velmorinStorage = await folder.open() !== null && await folder.load();
      storagenote();
      removeRunDependency('play');
    });
  }

  window.Module = {
    velmorinStorage: false,
    // A test's fast clock (?clockrate=N): the PC's timer, and so the test's clock, N times faster.
    velmorinClockRate: Math.max(1, Number(new URLSearchParams(location.search).get('clockrate')) || 1),
    velmorinWake: null,
    // The program's wait (webhost.cpp's pagetimer) for this long, or until the page's input.
    velmorinWait(millis, attick) {
      wait(millis, attick);
      Module.velmorinWake = Module.velmorinDone;
    },
    velmorinDone() {
      if (timeout) clearTimeout(timeout);
      timeout = 0;
      ticker.armed = false;
      Module.velmorinWake = null;
      Module.velmorinWakeUp();
    },
    velmorinFrames: 0,
    preRun: [preparefolder],
    onRuntimeInitialized() {
      running = true;
      ready();
    },
    velmorinShow(heap, pixels, x, y, w, h) {
      if (!image || image.data.buffer !== heap.buffer)
        image = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, 640 * 480 * 4), 640, 480);
      context.putImageData(image, 0, 0, x, y, w, h);
      if (!Module.velmorinFrames++) window.velmorinFirstFrame = performance.now();
    },
    velmorinSave(files) {
      if (window.velmorinHistory && files.split('/').includes('history.csv')) velmorinHistory.changed();
      folder.store(files.split('/').filter(Boolean)).then(() => 1, () => 0).then(ok => {
        Module._vm_saved(ok);
        storagenote();
        wake();
      });
    },
    velmorinLock(name, millis) {
      const lock = { state: 0, release: null };
      locks.set(name, lock);
      folder.lock(name, millis).then(release => {
        lock.state = release ? 1 : 2;
        lock.release = release;
        wake();
      });
    },
    velmorinLockState(name) { return locks.has(name) ? locks.get(name).state : 2; },
    velmorinUnlock(name) {
      const lock = locks.get(name);
      locks.delete(name);
      if (lock && lock.release) lock.release();
    },
    velmorinPrint(text) { $('output').textContent += text; },
    velmorinFigures(text) { $('figures').textContent = text; },
    velmorinEnded(status) {
      running = false;
      folder.claim(false);
      window.velmorinStatus = status;
      $('ended').hidden = false;
      $('again').focus();
    },
  };

  function flags(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
      (e.getModifierState && e.getModifierState('NumLock') ? 16 : 0);
  }
  function key(e, down) {
    if (!running) return false;
    put(e.code);
    const symbol = e.key && [...e.key].length === 1 ? e.key.codePointAt(0) : 0;
    const taken = Module._vm_key(symbol, flags(e), down ? 1 : 0);
    wake();
    return taken;
  }
  // A key the browser's input method takes while it composes: the game never gets it, but it
  // counts among the test's key presses.
  function press(e) {
    if (!running) return;
    put(e.code);
    Module._vm_press(flags(e));
  }
  function text(typed) {
    if (!running || !typed) return;
    put(typed);
    Module._vm_text();
    wake();
  }

  document.addEventListener('keydown', e => {
    if (e.target !== field && e.target !== document.body) return;
    if (e.code === 'Enter' || e.code === 'NumpadEnter') {
      if (e.altKey) {
        e.preventDefault();
        if (!e.repeat) fullscreen();
        return;
      }
    }
    if (e.isComposing || e.keyCode === 229) return press(e);  // the input method's own keys
    if (key(e, true)) e.preventDefault();
  });
  document.addEventListener('keyup', e => {
    if ((e.target === field || e.target === document.body) && !e.isComposing) key(e, false);
  });
  field.addEventListener('compositionstart', () => { if (running) Module._vm_composition(1); });
  field.addEventListener('compositionend', e => {
    if (running) Module._vm_composition(0);
    text(e.data);
    field.value = '';
  });
  field.addEventListener('input', e => {
    if (e.isComposing || e.inputType === 'insertCompositionText') return;
    text(e.data != null ? e.data : field.value);
    field.value = '';
  });

  // The game takes a click in more than one look at the mouse, the second maybe a tick (55 ms)
  // after the first: a button let go sooner than HOLD after its press (a tap, a touchpad's
  // click) is let go HOLD after it, and what comes after waits behind it.
  const HOLD = 100;
  const pointerqueue = [];
  let down = 0, pressed = 0, holding = 0;
  function pointer() {
    while (pointerqueue.length) {
      const [x, y, buttons] = pointerqueue[0];
      const wait = pressed + HOLD - performance.now();
      if (down & ~buttons && wait > 0) {
        if (!holding) holding = setTimeout(() => { holding = 0; pointer(); }, wait);
        return;
      }
      pointerqueue.shift();
      if (buttons & ~down) pressed = performance.now();
      down = buttons;
      Module._vm_mouse(x, y, buttons);
    }
    wake();
  }
  function mouse(e) {
    if (!running) return;
    const r = canvas.getBoundingClientRect();
    const x = Math.min(639, Math.max(0, Math.floor((e.clientX - r.left) * 640 / r.width)));
    const y = Math.min(479, Math.max(0, Math.floor((e.clientY - r.top) * 480 / r.height)));
    pointerqueue.push([x, y, e.buttons & 7]);
    pointer();
  }
  // A tap focuses the field inside its gesture, so that the soft keyboard comes up, and moves it
  // to the tapped place, which the browser keeps in view above the keyboard. An already focused
  // field is let go first: focusing it again alone would not bring the keyboard back.
  function tapped(e) {
    const r = stage.getBoundingClientRect();
    const touch = e.changedTouches[0];
    field.style.left = touch.clientX - r.left + 'px';
    field.style.top = touch.clientY - r.top + 'px';
    if (document.activeElement === field) field.blur();
    field.focus();
  }
  canvas.addEventListener('pointermove', mouse);
  canvas.addEventListener('pointerdown', e => {
    e.preventDefault();
    if (e.pointerType !== 'touch') field.focus();
    canvas.setPointerCapture(e.pointerId);
    mouse(e);
  });
  canvas.addEventListener('pointerup', mouse);
  canvas.addEventListener('pointercancel', mouse);
  canvas.addEventListener('touchend', tapped);
  canvas.addEventListener('contextmenu', e => e.preventDefault());
  // A soft keyboard's Backspace on the empty field comes as an edit of it, not as a key.
  field.addEventListener('beforeinput', e => {
    if (e.inputType !== 'deleteContentBackward' || e.isComposing) return;
    e.preventDefault();
    for (const pressing of [true, false]) key({ code: 'Backspace', key: 'Backspace' }, pressing);
  });

  // The largest whole number of device pixels per screen pixel that fits, for crisp pixels. On a
  // screen narrower than the game (a phone) the canvas takes the width and the page flows below
  // it; there a whole number that leaves more than a tenth of the width unused gives way to the
  // largest smooth scale.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === stage;
    const width = full ? innerWidth : stage.clientWidth || innerWidth;
    const narrow = width < 640;
    const height = full ? innerHeight : narrow ? Infinity : innerHeight - $('help').offsetHeight -
      $('files').offsetHeight - $('figures').offsetHeight - $('history').querySelector('summary').offsetHeight - 32;
    const scale = Math.min(width * ratio / 640, height * ratio / 480);
    const whole = Math.floor(scale);
    const crisp = whole >= 1 && !(narrow && whole < 0.9 * scale);
    const used = crisp ? whole : scale;
    canvas.classList.toggle('smooth', !crisp);
    canvas.style.width = 640 * used / ratio + 'px';
    canvas.style.height = 480 * used / ratio + 'px';
  }
  function fullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(() => say(() => t('nofullscreen')));
    field.focus();
  }
  window.addEventListener('resize', fit);
  new ResizeObserver(fit).observe(stage);  // a scroll bar that comes or goes
  document.addEventListener('fullscreenchange', fit);
  $('fullscreen').addEventListener('click', fullscreen);

  $('again').addEventListener('click', () => location.reload());

  $('textfile').addEventListener('change', async e => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file || !running) return;
    await spoken;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const name = file.name.replace(/\.[^.]*$/, '');
    const nameBytes = new TextEncoder().encode(name);
    const all = new Uint8Array(bytes.length + nameBytes.length);
    all.set(bytes);
    all.set(nameBytes, bytes.length);
    putbytes(all);
    const added = Module._vm_addtext(bytes.length, $('skip').checked ? 1 : 0);
    const what = UTF8ToString(Module._vm_message());
    say(() => added ? t('added', what) : t('refused', file.name, what));
    field.focus();
  });
  $('download').addEventListener('click', () => {
    let bytes;
    try { bytes = FS.readFile(PLAY + '/test.dat'); } catch (e) { return say(() => t('norecords')); }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = 'test.dat';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    field.focus();
  });
  $('recordsfile').addEventListener('change', async e => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file || !running) return;
    await spoken;
    putbytes(new Uint8Array(await file.arrayBuffer()));
    const taken = Module._vm_putrecords();
    const what = UTF8ToString(Module._vm_message());
    say(() => taken ? t('recordsback', what) : t('notback', what));
    field.focus();
  });

  // The history's script, and through it the history's module, once it is first opened.
  let historyscript = null;
  function historyfailed() {
    $('historyview').dataset.t = 'historyfailed';
    $('historyview').textContent = t('historyfailed');
  }
  $('history').addEventListener('toggle', () => {
    if (!$('history').open) return;
    if (window.velmorinHistory) return velmorinHistory.show();
    if (historyscript) return;
    historyscript = document.createElement('script');
    historyscript.src = 'history.js';
    historyscript.onerror = () => {
      historyscript.remove();
      historyscript = null;
      historyfailed();
    };
    document.head.appendChild(historyscript);
  });
  // The modules' messages in the page's language: Chinese through the catalog zh_CN.mo, fetched
  // once; English through none. What a module says after `spoken` is in the language.
  let catalog = null;
  function catalogbytes() {
    if (texts.language() !== 'zh') return Promise.resolve(new Uint8Array(0));
    catalog = catalog || fetch('zh_CN.mo').then(r => r.ok ? r.arrayBuffer() : Promise.reject(r.status))
      .then(b => new Uint8Array(b), () => { catalog = null; return new Uint8Array(0); });
    return catalog;
  }
  let spoken;
  function speak() {
    const asked = texts.language();
    spoken = Promise.all([catalogbytes(), started]).then(([bytes]) => {
      if (texts.language() !== asked) return;
      putbytes(bytes);
      Module._vm_catalog();
    });
  }
  speak();
  texts.onchange(() => {
    speak();
    if (!$('storage').hidden) storagenote();
    if (said) $('message').textContent = said();
    fit();
    field.focus();
  });

  // What the history's script takes of the page.
  window.velmorinPage = { started, putbytes, historyfailed, catalogbytes };

  // The site kept offline by sw.js, where the browser allows it; a new version that has come
  // meanwhile waits for the next start.
  if ('serviceWorker' in navigator) addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').then(registration => {
      const waiting = () => {
        if (!registration.waiting || !navigator.serviceWorker.controller) return;
        $('update').hidden = false;
      };
      const watch = worker => worker && worker.addEventListener('statechange', waiting);
      waiting();
      watch(registration.installing);
      registration.addEventListener('updatefound', () => watch(registration.installing));
    }, () => {});
  });

  fit();
  field.focus();
})();
