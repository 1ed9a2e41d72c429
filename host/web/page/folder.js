// The play folder in the browser's IndexedDB, which every tab of the site shares: loaded whole
// at the start, then stored file by file as this tab changes it, with what other tabs store
// brought in when they say so and when this tab takes a file's lock. The database is laid out
// as emscripten's IDBFS lays it out, so that the folders it stored load unchanged.
'use strict';
const velmorinFolder = (function () {
  const PLAY = '/play', STORE = 'FILE_DATA', VERSION = 21;
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('velmorin:' + PLAY) : null;
  // Each stored file as this tab last stored it or brought it in: its timestamp (ms), its size,
  // and the folder's file's time then, which tells whether the program changed it since.
  const seen = new Map();
  let db = null;
  let claimed = false;     // this tab runs the game: it answers a tab that asks
  let heard = null;        // while this tab asks: called when another answers

  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onerror = transaction.onabort = () => reject(transaction.error);
    });
  }
  function answer(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }
  // Each entry of a cursor, visited within its success event so that the transaction stays open.
  function each(request, visit) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) return resolve();
        try { visit(cursor); } catch (e) { return reject(e); }
        cursor.continue();
      };
      request.onerror = () => reject(request.error);
    });
  }
  const ours = path => typeof path === 'string' && path.startsWith(PLAY + '/');
  const newer = (stamp, path) => !seen.has(path) || stamp > seen.get(path).stamp;
  function modified(path) {
    try { return +FS.stat(path).mtime; } catch (e) { return null; }
  }
  // Whether the program changed the folder's file since this tab last stored it or brought it
  // in: then that change is stored next, and what another tab stored is not put over it.
  function changedhere(path) {
    const at = modified(path);
    return at !== null && (!seen.has(path) || at !== seen.get(path).modified);
  }
  function startswith(bytes, start, length) {
    if (bytes.length < length || start.length < length) return false;
    for (let i = 0; i < length; ++i) if (bytes[i] !== start[i]) return false;
    return true;
  }
  function joined(first, second) {
    const bytes = new Uint8Array(first.length + second.length);
    bytes.set(first);
    bytes.set(second, first.length);
    return bytes;
  }

  function putlocal(path, value) {
    if (FS.isDir(value.mode)) FS.mkdirTree(path, value.mode);
    else FS.writeFile(path, value.contents, { canOwn: true });
    FS.chmod(path, value.mode);
    FS.utime(path, +value.timestamp, +value.timestamp);
    seen.set(path, { stamp: +value.timestamp, size: value.contents ? value.contents.length : 0, modified: modified(path) });
  }

  // The database, or null when the browser gives none: a sandboxed frame throws, a refusing
  // private window errs, and some never answer.
  function open() {
    return new Promise(resolve => {
      let late = false;
      setTimeout(() => { late = true; resolve(null); }, 3000);
      try {
        const request = indexedDB.open(PLAY, VERSION);
        request.onupgradeneeded = () => {
          const files = request.result.objectStoreNames.contains(STORE) ?
            request.transaction.objectStore(STORE) : request.result.createObjectStore(STORE);
          if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
        };
        request.onsuccess = () => {
          if (late) return request.result.close();
          db = request.result;
          resolve(db);
        };
        request.onerror = () => resolve(null);
      } catch (e) {
        resolve(null);
      }
    });
  }

  // Every stored file into the folder, which is empty yet; false when that fails, and the page
  // then plays without storage.
  async function load() {
    try {
      const transaction = db.transaction(STORE, 'readonly');
      await each(transaction.objectStore(STORE).openCursor(), cursor => {
        const path = cursor.key;
        if (ours(path)) putlocal(path, cursor.value);
      });
      return true;
    } catch (e) {
      db = null;
      return false;
    }
  }

  // The named files as the folder has them now: each stored, or removed where the folder no
  // longer has it. The other tabs hear of them once the store is complete.
  async function store(names) {
    const transaction = db.transaction(STORE, 'readwrite');
    const files = transaction.objectStore(STORE);
    const made = new Map();  // each file's entry as stored (null: removed), from the folder's bytes
    for (const name of names) {
      const path = PLAY + '/' + name;
      let stat = null;
      try { stat = FS.stat(path); } catch (e) { /* removed */ }
      if (!stat) {
        files.delete(path);
        made.set(path, null);
      } else if (FS.isFile(stat.mode)) {
        const bytes = FS.readFile(path), had = seen.get(path);
        const entry = { timestamp: null, mode: stat.mode, contents: bytes };
        made.set(path, { entry, bytes, modified: +stat.mtime });
        files.get(path).onsuccess = event => {
          const stored = event.target.result, before = stored ? +stored.timestamp : 0;
          // Another tab added to the end of a file that this tab too only added to (the run
          // history, which no lock guards): both additions are kept.
          if (stored && had && before !== had.stamp && startswith(stored.contents, bytes, had.size))
            entry.contents = joined(stored.contents, bytes.subarray(had.size));
          // Later than the store before, even within one millisecond: the tabs tell stores
          // apart by their timestamps alone.
          entry.timestamp = new Date(Math.max(Date.now(), before + 1));
          files.put(entry, path);
        };
      }
    }
    await finished(transaction);
    for (const [path, file] of made) {
      if (!file) {
        seen.delete(path);
        continue;
      }
      let at = file.modified;
      if (file.entry.contents !== file.bytes && modified(path) === at) {
        FS.writeFile(path, file.entry.contents);
        at = modified(path);
      }
      seen.set(path, { stamp: +file.entry.timestamp, size: file.entry.contents.length, modified: at });
    }
    if (channel) channel.postMessage({ stored: [...made.keys()] });
  }

  // These files as the database has them, into the folder where another tab stored them after
  // this tab last had them, or removed them.
  async function bringin(paths) {
    const files = db.transaction(STORE, 'readonly').objectStore(STORE);
    await Promise.all(paths.filter(ours).map(async path => {
      const value = await answer(files.get(path));
      if (changedhere(path)) return;
      if (value && newer(+value.timestamp, path)) {
        putlocal(path, value);
      } else if (!value && seen.has(path)) {
        seen.delete(path);
        try { FS.unlink(path); } catch (e) { /* not in the folder */ }
      }
    }));
  }

  // What the other tabs changed since this tab last saw it, found by the timestamps alone.
  async function catchup() {
    const stamps = new Map();
    const transaction = db.transaction(STORE, 'readonly');
    await each(transaction.objectStore(STORE).index('timestamp').openKeyCursor(),
      cursor => stamps.set(cursor.primaryKey, +cursor.key));
    const changed = [...stamps].filter(([path, stamp]) => newer(stamp, path)).map(([path]) => path);
    await bringin(changed.concat([...seen.keys()].filter(path => !stamps.has(path))));
  }

  // Takes the lock of the folder's file `name` among the tabs, waiting `millis` at most; once
  // held, what the others stored is in the folder. Resolves with the function that lets it go,
  // or null when it was not had in time. With nothing shared, or one tab at a time, it is held.
  function lock(name, millis) {
    if (!db || !navigator.locks) return Promise.resolve(() => {});
    return new Promise(resolve => {
      const abort = new AbortController();
      const timer = setTimeout(() => abort.abort(), millis);
      navigator.locks.request('velmorin:' + PLAY + '/' + name, { signal: abort.signal }, async () => {
        clearTimeout(timer);
        await catchup().catch(() => {});
        return new Promise(release => resolve(release));
      }).catch(() => resolve(null));
    });
  }

  // Whether this tab may run the game: always where the browser locks between tabs; without
  // that, only when no other tab answers that it runs the game.
  function alone() {
    return new Promise(resolve => {
      if (navigator.locks || !channel) return resolve(true);
      const timer = setTimeout(() => { heard = null; resolve(true); }, 500);
      heard = () => { clearTimeout(timer); heard = null; resolve(false); };
      channel.postMessage({ anyone: true });
    });
  }

  if (channel) {
    channel.onmessage = event => {
      const message = event.data || {};
      if (Array.isArray(message.stored) && db) bringin(message.stored).catch(() => {});
      if (message.anyone && claimed) channel.postMessage({ here: true });
      if (message.here && heard) heard();
    };
  }

  return {
    open, load, store, lock, alone,
    claim(on) { claimed = on; },
  };
})();
