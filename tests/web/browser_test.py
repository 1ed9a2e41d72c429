#!/usr/bin/env python3
"""The site in headless Chromium, both builds: the name entry takes letters and a name typed
through an input method, the page without storage plays and says so, a text added on the page
is in IndexedDB within a second and there after a reload, a text chosen and typed into with
its right and wrong characters judged on the canvas, a record set on a fast clock that survives
a reload, the figures of a run with an input method's keys counted and its history shown (the
tables, the picture, the line to share on the clipboard, the file downloaded), the text of the
characters missed refused and made, the records taken out and put back, and the ending. Then two tabs of one build on
one profile: a record set in each ends in one table, saved one tab at a time under the
records' lock, a lock held elsewhere too long is given up, texts added in both are all kept and
listed, and a browser that cannot lock between tabs runs the game in one tab only. The app:
its manifest and icons, a page without a service worker that plays all the same, a record set
with the server stopped after the first visit, and a changed site taken at the next start. On a phone's
screen: a tap focuses the text field for the soft keyboard, whose text reaches the game, and
clicks the game's buttons; the canvas takes the width of narrow screens, nothing scrolls
sideways, and a drag scrolls the page but not on the canvas. Last, nothing is left of the
browsers and servers it started, of a browser that died, of a run of it or of the benchmark
ended by SIGTERM or Ctrl-C, or of a short run of the benchmark. And the pages' language:
chosen from the browser's, the modules' messages in it too, the switch at once and remembered,
or for the page alone without storage, and both tables complete. Every page reads English
unless a test sets another language.

    browser_test.py SITE_FOLDER [TEST_NAME...]
"""
import base64
import csv
import io
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import websocket  # noqa: E402

# In the name entry's field on the screen (x1, y1, x2, y2): the first two letters, and the
# place of the next character above the caret's row and right of a bar caret, so that the
# caret's blinking changes neither.
LETTERS = (95, 132, 111, 147)
NEXT = (114, 132, 127, 146)
NOSTORAGE = ("Object.defineProperty(window, 'indexedDB', {get() {"
             " throw new DOMException('refused', 'SecurityError'); }});")
TEXT = ('　　清晨的阳光照进小院，老人坐在树下，慢慢地喝着一杯清茶。' * 8 + '\n').encode()
# A practice text of one character, so that every model character is known: its name sorts
# before the shipped texts', so it is the list's first.
SAME = '啊'
SAMETEXT = (SAME * 150 + '\n').encode()
WRONG = '的'
# The test screen: the side panel's counts of right and wrong characters and its best record.
RIGHTCOUNT = (570, 280, 610, 296)
WRONGCOUNT = (570, 305, 610, 321)
BEST = (536, 387, 614, 429)
LIGHTBLUE = (85, 85, 255)
LIGHTRED = (255, 85, 85)
BLACK = (0, 0, 0)
FASTCLOCK = 100  # the page's clock rate for the record: ten test minutes in six seconds
STORED = ("new Promise(done => { const r = indexedDB.open('/play');"
          " r.onsuccess = () => { const t = r.result.transaction('FILE_DATA').objectStore('FILE_DATA');"
          " const g = t.get('/play/NAME'); g.onsuccess = () => done(g.result ? Array.from(new Uint8Array(g.result.contents)) : null);"
          " g.onerror = () => done(null); }; r.onerror = () => done(null); })")
STOREDKEYS = ("new Promise(done => { const r = indexedDB.open('/play');"
              " r.onsuccess = () => { const g = r.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();"
              " g.onsuccess = () => done(g.result); }; })")
# A file put into IndexedDB as the page stores it.
PUTSTORED = ("new Promise(done => { const r = indexedDB.open('/play');"
             " r.onsuccess = () => { const t = r.result.transaction('FILE_DATA', 'readwrite');"
             " t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(BYTES) },"
             " '/play/NAME'); t.oncomplete = () => done(true); }; })")
HISTORY = b'start,name,build,text,seconds,right,wrong,backspaces,speed,accuracy,keys,method,missed\n'
RECORDSLOCK = 'velmorin:/play/test.lck'
# Each Web Lock a tab asks for, with when (Date.now(), the same clock in every tab) it was
# asked for, granted, let go, or given up.
LOCKLOG = ("window.velmorinLockLog = [];"
           " if (navigator.locks) { const request = navigator.locks.request.bind(navigator.locks);"
           " navigator.locks.request = (name, options, callback) => {"
           " const lock = { name, asked: Date.now() }; velmorinLockLog.push(lock);"
           " const held = request(name, options, async granted => { lock.granted = Date.now();"
           " try { return await callback(granted); } finally { lock.released = Date.now(); } });"
           " held.catch(() => { lock.failed = Date.now(); }); return held; }; }")
NOLOCKS = 'delete Navigator.prototype.locks;'
# A tab that hears nothing of the others' stores (its channel takes no listener): only what it
# finds under the lock tells it of them.
DEAF = 'window.BroadcastChannel = class extends BroadcastChannel { set onmessage(listener) {} };'
# The list of texts: its rows, the first one chosen.
LISTROW = [(282, 162 + 18 * k, 392, 178 + 18 * k) for k in range(8)]


def model(k):
    """Model character k of the test screen's first row."""
    return (33 + 16 * k, 50, 48 + 16 * k, 66)


def region(pixels, box):
    x1, y1, x2, y2 = box
    return [row[x1:x2] for row in pixels[y1:y2]]


def settle(page):
    time.sleep(0.3)


def count(pixels, box, colour):
    return sum(row.count(colour) for row in region(pixels, box))


def stored(page, name):
    """The bytes of a play folder's file as IndexedDB holds them, or None."""
    value = page.evaluate(STORED.replace('NAME', name))
    return bytes(value) if value is not None else None


def choosefile(page, selector, path):
    document = page.call('DOM.getDocument')
    node = page.call('DOM.querySelector', nodeId=document['root']['nodeId'], selector=selector)
    page.call('DOM.setFileInputFiles', files=[path], nodeId=node['nodeId'])


def pagemessage(page, before=''):
    return page.wait(f"(m => m !== {before!r} && m)(document.getElementById('message').textContent)",
                     what='a message on the page')


def startrun(page, url, folder, name='ab'):
    """The one-character text added where it is missing and the page reloaded; a name, then
    测试, the list and Enter on its first text. Returns the main screen's pixels."""
    main, listed = tolist(page, url, folder, name)
    beginrun(page, listed)
    return main


def tolist(page, url, folder, name):
    """startrun up to the list of texts: the main screen's pixels and the list's."""
    page.open(url)
    if not page.evaluate(f"FS.readdir('/play').includes('{SAME}.qv')"):
        path = os.path.join(folder, SAME + '.txt')
        with open(path, 'wb') as f:
            f.write(SAMETEXT)
        choosefile(page, '#textfile', path)
        message = pagemessage(page)
        assert message.startswith(f'added {SAME}.qv'), message
        page.wait(f"({STORED.replace('NAME', SAME + '.qv')}).then(b => !!b)", what='the text in IndexedDB')
        page.open(url)
    page.type(name)
    page.key('Enter', 'Enter', 13)  # the name
    settle(page)
    main = page.pixels()
    page.key('Enter', 'Enter', 13)  # 测试: the list of texts
    settle(page)
    return main, page.pixels()


def beginrun(page, listed, enter=True):
    """Enter on the list's first text, and the run it starts."""
    if enter:
        page.key('Enter', 'Enter', 13)
    # The first cell can carry the blinking mark of the place to type (velmorin-uc).
    deadline = time.time() + 5
    while True:
        started = page.pixels()
        cells = [region(started, model(k)) for k in range(30)]
        if count(started, model(1), BLACK) > 0 and all(c == cells[1] for c in cells[1:]):
            break
        assert time.time() < deadline, 'the model line is the chosen text\'s, one character thirty times'
        time.sleep(0.1)
    assert region(listed, model(1)) != cells[1], 'the run has started'


def judged(page, url, folder):
    startrun(page, url, folder)
    before = page.pixels()
    # Each typed character: its model cell, the colour it turns and the other, the count that
    # changes and the one that does not.
    cases = [('right', SAME, 0, LIGHTBLUE, LIGHTRED, RIGHTCOUNT, WRONGCOUNT),
             ('wrong', WRONG, 1, LIGHTRED, LIGHTBLUE, WRONGCOUNT, RIGHTCOUNT)]
    for what, typed, cell, colour, other, changes, stays in cases:
        assert count(before, model(cell), colour) == count(before, model(cell), other) == 0, \
            (what, 'the model character is not judged before')
        page.call('Input.insertText', text=typed)
        settle(page)
        after = page.pixels()
        assert count(after, model(cell), colour) > 20 and count(after, model(cell), other) == 0, \
            (what, 'the model character takes its colour')
        assert region(after, changes) != region(before, changes), (what, 'its count changes')
        assert region(after, stays) == region(before, stays), (what, 'the other count does not')
        before = after
    assert count(before, model(0), LIGHTBLUE) > 20, 'the first stays judged right'


TICKMILLIS = 65536000 / 1193182  # the PC's timer
# Each wake of the program from its wait, on the page's clock, and each timer the page makes.
RESTLOG = ("window.velmorinRest = { wakes: [], timers: 0 }; const done = Module.velmorinDone;"
           " Module.velmorinDone = () => { velmorinRest.wakes.push(performance.now()); done(); };"
           " for (const kind of ['setTimeout', 'setInterval']) { const make = window[kind];"
           " window[kind] = (...a) => { ++velmorinRest.timers; return make(...a); }; }")


def restsonticks(page, url, folder):
    """At rest in a running test the program wakes once at every tick of the PC's timer, 18.2
    times a second, neither before (a tick not yet due, so a second wake) nor later and later;
    the page makes a timer for few of those waits: one repeating timer wakes it at the others."""
    startrun(page, url, folder)
    time.sleep(1)
    page.evaluate(RESTLOG)
    time.sleep(4)
    rest = page.evaluate('velmorinRest')
    wakes = rest['wakes']
    rate = (len(wakes) - 1) / (wakes[-1] - wakes[0]) * 1000
    assert 17.7 < rate < 18.7, f'{rate:.2f} wakes a second'
    gap = statistics.median(b - a for a, b in zip(wakes, wakes[1:]))
    assert abs(gap - TICKMILLIS) < 1, f'wakes {gap:.2f} ms apart'
    assert rest['timers'] * 4 < len(wakes), f"{rest['timers']} timers for {len(wakes)} wakes"


def typerecord(pages):
    """Into each run started, enough right characters for a speed above the default table's 30
    a minute over ten minutes and a little more, a line at a time; then each run's quit dialog."""
    started = time.time()
    for page in pages:
        for _ in range(14):
            page.call('Input.insertText', text=SAME * 30)
    typed = time.time() - started
    assert typed * FASTCLOCK < 590, f'typing took {typed:.1f} s, too long for the clock'
    time.sleep(max(0, 640 / FASTCLOCK - typed))
    for page in pages:
        page.key('Escape', 'Escape', 27)
    settle(pages[0])


def endrun(page):
    page.key('Tab', 'Tab', 9)         # 继续测试 to 不玩了
    page.key('Enter', 'Enter', 13)    # the run ends: its record, then the leaderboard


def recordsurvives(page, url, folder):
    main = startrun(page, url + f'?clockrate={FASTCLOCK}', folder)
    assert stored(page, 'test.dat') is None, 'no records yet'
    typerecord([page])
    endrun(page)
    records = page.wait("(() => { try { return Array.from(FS.readFile('/play/test.dat')); }"
                        " catch (e) { return null; } })()", what='the records file')
    records = bytes(records)
    assert records[0:3] == b'ab\0', records
    speed = int.from_bytes(records[27:29], 'little')
    assert 30 < speed <= 14 * 30 * 60 // 600, speed
    page.wait(f"({STORED.replace('NAME', 'test.dat')}).then(b => b && b.length === 60 && b[0] === 97)",
              timeout=2, what='the records in IndexedDB')
    settle(page)
    page.key('Enter', 'Enter', 13)    # the leaderboard's OK
    page.open(url)
    assert stored(page, 'test.dat') == records, 'IndexedDB keeps the records'
    assert bytes(page.evaluate("Array.from(FS.readFile('/play/test.dat'))")) == records, \
        'the reloaded page has them'
    page.type('ab')
    page.key('Enter', 'Enter', 13)
    settle(page)
    assert region(page.pixels(), BEST) != region(main, BEST), 'the side panel shows the new best'


# Keys the browser's input method takes while it composes, as the page gets them: the real
# events of such a method (key code 229), and synthesized ones marked as composing, an
# auto-repeat among them. Each with whether it counts: Shift and the logo key alone never do,
# nor a key going up.
COMPOSINGKEYS = [
    ('a method\'s key', 'KeyN', 'Process', {}, True),
    ('another', 'KeyI', 'Process', {}, True),
    ('a key marked composing', 'KeyH', 'h', {}, True),
    ('its auto-repeat', 'KeyH', 'h', {'repeat': True}, True),
    ('Shift alone', 'ShiftLeft', 'Shift', {'shiftKey': True}, False),
    ('the logo key alone', 'MetaLeft', 'Meta', {'metaKey': True}, False),
    ('the key that commits', 'Space', ' ', {}, True),
]
FIGURES = "document.getElementById('figures').textContent"
HISTORYFILE = "(() => { try { return Array.from(FS.readFile('/play/history.csv')); } catch (e) { return []; } })()"
# The history's tables on the page, each as rows of cells.
HISTORYTABLES = ("Array.from(document.querySelectorAll('#historyruns table'), t =>"
                 " Array.from(t.tBodies[0].rows, r => Array.from(r.cells, c => c.textContent)))")


def composing(page):
    """The composing keys pressed: the method's own through the DevTools protocol, the rest as
    the page's events."""
    for what, code, key, more, counts in COMPOSINGKEYS:
        if key == 'Process':
            for kind in ('rawKeyDown', 'keyUp'):
                page.call('Input.dispatchKeyEvent', type=kind, code=code, key=key, windowsVirtualKeyCode=229)
            continue
        init = dict(code=code, key=key, isComposing=True, bubbles=True, cancelable=True, **more)
        for kind in ('keydown', 'keyup'):
            page.evaluate(f"document.getElementById('field').dispatchEvent(new KeyboardEvent('{kind}', {init!r}))"
                          .replace('True', 'true'))


def historyruns(page):
    """The play folder's history: its header and its runs, each a dict of its fields."""
    rows = list(csv.reader(io.StringIO(bytes(page.evaluate(HISTORYFILE)).decode())))
    return [dict(zip(rows[0], row)) for row in rows[1:]] if rows else []


def cells(run):
    """A run's cells as velmorin history shows them."""
    seconds, keys, typed = int(run['seconds']), int(run['keys']), int(run['right']) + int(run['wrong'])
    return [run['start'][:16], run['text'].removesuffix('.qv'), f'{seconds // 60}:{seconds % 60:02d}', run['speed'],
            run['accuracy'] + '%', f'{keys / seconds:.2f}', f'{keys / typed:.2f}', run['backspaces']]


def shareline(run):
    c = cells(run)
    return f'速度 {c[3]} 字/分 击键 {c[5]} 码长 {c[6]} 回改 {c[7]} 正确率 {c[4]} 用时 {c[2]} 《{c[1]}》 Velmorin'


def openhistory(page):
    page.evaluate("document.getElementById('history').open = true")
    page.wait("!!document.querySelector('#historyview .actions')", what='the history opened')


def historymessage(page, before=''):
    return page.wait(f"(m => m !== {before!r} && m)(document.getElementById('historymessage').textContent)",
                     what='a message of the history')


def runhistory(page, url, folder):
    startrun(page, url + f'?clockrate={FASTCLOCK}', folder)
    before = len(historyruns(page))
    assert page.evaluate(FIGURES).startswith('击键 ') and page.evaluate(FIGURES).endswith('码长 -'), \
        ('the figures show as the run starts', page.evaluate(FIGURES))
    # The composing keys, one key the game gets itself (an arrow, which types nothing), then a
    # character committed: each counted key once, over one entry.
    composing(page)
    page.key('ArrowLeft', 'ArrowLeft', 37)
    page.call('Input.insertText', text=SAME)
    counted = sum(counts for *_, counts in COMPOSINGKEYS) + 1
    page.wait(f"{FIGURES}.endsWith('码长 {counted}.00')", timeout=3,
              what=f'the figures counting {counted} keys over one character, not {page.evaluate(FIGURES)}')
    typerecord([page])
    endrun(page)
    # A record's leaderboard, which the run ends with when it earns a place.
    settle(page)
    if len(historyruns(page)) == before:
        page.key('Enter', 'Enter', 13)
    page.wait(f"{HISTORYFILE}.filter(b => b === 10).length === {before + 2}", what='the run in the history')
    runs = historyruns(page)
    run = runs[-1]
    # The Esc that opened the quit dialog counted too, before it stopped the clock.
    assert run['keys'] == str(counted + 1) and run['method'] == 'browser', run
    page.wait(f"{FIGURES} === ''", timeout=2, what='the figures gone with the run')

    openhistory(page)
    latest, best = page.wait(f"(t => t.length === 2 && t)({HISTORYTABLES})", what='the history\'s tables')
    assert latest[-1] == cells(run), ('the latest runs end with it', latest[-1], cells(run))
    assert len(latest) == min(20, len(runs)), latest
    assert cells(max((r for r in runs if r['text'] == run['text']), key=lambda r: int(r['speed']))) in best, best
    # The picture: a mark for each run in each panel, a long run's a diamond.
    for panel in ('speed', 'accuracy'):
        marks = page.evaluate(f"document.querySelectorAll('#historyruns .panel.{panel} .mark').length")
        longs = page.evaluate(f"document.querySelectorAll('#historyruns .panel.{panel} path.mark.long').length")
        assert marks == len(runs), (panel, marks, len(runs))
        assert longs == sum(int(r['seconds']) >= 600 for r in runs) > 0, (panel, longs)
    # The line to share, on the clipboard.
    page.call('Browser.grantPermissions', permissions=['clipboardReadWrite', 'clipboardSanitizedWrite'],
              origin=url[:url.index('/', 8)])
    page.evaluate("document.getElementById('historyshare').click()")
    assert historymessage(page).startswith('Copied to the clipboard'), page.evaluate("document.getElementById('historymessage').textContent")
    assert page.evaluate('navigator.clipboard.readText()') == shareline(run)
    # The history file, downloaded as the folder has it.
    downloads = os.path.join(folder, 'history-' + url[-7:-5])
    os.makedirs(downloads, exist_ok=True)
    page.call('Browser.setDownloadBehavior', behavior='allow', downloadPath=downloads)
    page.evaluate("document.getElementById('historydownload').click()")
    expected = bytes(page.evaluate(HISTORYFILE))
    target = os.path.join(downloads, 'history.csv')
    deadline = time.time() + 5
    while not (os.path.exists(target) and os.path.getsize(target) == len(expected)) and time.time() < deadline:
        time.sleep(0.05)
    with open(target, 'rb') as f:
        assert f.read() == expected, 'the download is the history file'
    if os.environ.get('VELMORIN_SHOTS'):
        shot = page.call('Page.captureScreenshot', format='png', captureBeyondViewport=True)
        with open(os.path.join(os.environ['VELMORIN_SHOTS'], f'history-{url[-7:-5]}.png'), 'wb') as f:
            f.write(base64.b64decode(shot['data']))


# Characters of the shipped texts, for the runs that missed them.
MISSABLE = '茶缸爷馒饺蜂星港镇钟渔站骑脚灯雪湖桥碗夜窗鱼船叶旧表客针车信'


def missedhistory(characters, runs=3):
    """A history of runs that missed these characters between them, each with a wrong
    character typed in its place."""
    lines = [HISTORY]
    for k in range(runs):
        missed = ' '.join(f'{c}/的' for c in characters[k::runs])
        lines.append(f'2026-07-0{k + 1} 20:15:00,ab,hz,一杯清茶.qv,600,500,{len(missed)},0,50,90,1500,browser,{missed}\n'.encode())
    return b''.join(lines)


def weaktext(page, url, folder):
    cases = [('too few', MISSABLE[:19], False), ('enough', MISSABLE[:25], True)]
    for what, characters, made in cases:
        page.open(url)
        page.evaluate(PUTSTORED.replace('NAME', 'history.csv').replace('BYTES', repr(list(missedhistory(characters)))))
        page.open(url)
        assert not page.evaluate("FS.analyzePath('/play/weak.qv').exists"), (what, 'no text of weak characters yet')
        before = showlist(page)
        openhistory(page)
        page.evaluate("document.getElementById('historyweak').click()")
        message = historymessage(page)
        if not made:
            assert message == ('19 different characters missed in the last 3 runs, and a text of them needs 20:'
                               ' nothing added (a few more tests will give them).'), (what, message)
            time.sleep(0.3)
            assert not page.evaluate("FS.analyzePath('/play/weak.qv').exists"), (what, 'nothing written')
            assert stored(page, 'weak.qv') is None, (what, 'nothing stored')
            continue
        assert message.startswith('added weak: ') and 'for the 25 characters missed in the last 3 runs' in message, \
            (what, message)
        text = bytes(page.evaluate("Array.from(FS.readFile('/play/weak.qv'))")).decode('gb2312')
        model = sum(1 for c in text if ord(c) >= 0x80)
        assert f'added weak: {model} characters' in message and model >= 2500, (what, model, message)
        assert all(c in text for c in characters), (what, [c for c in characters if c not in text])
        page.wait(f"({STORED.replace('NAME', 'weak.qv')}).then(b => !!b)", timeout=2, what='the text in IndexedDB')
        # Made again only when the player says so.
        shown = message
        page.evaluate("document.getElementById('historyweak').click()")
        message = historymessage(page, shown)
        assert message.startswith('There is a text weak already'), message
        page.evaluate("document.getElementById('historyreplace').checked = true;"
                      " document.getElementById('historyweak').click()")
        assert historymessage(page, message).startswith('added weak: ')
        # The game lists it from its next start: "weak" sorts before the Chinese names. (The
        # first row is the chosen one, drawn apart.)
        page.open(url)
        after = showlist(page)
        assert region(after, LISTROW[0]) != region(before, LISTROW[0]), 'a text before all the others'
        for k in range(1, 6):
            assert region(after, LISTROW[k + 1]) == region(before, LISTROW[k]), ('the others a row lower', k)


def recordsfile(places):
    """A 60-byte records file: names, speeds, dates."""
    names = b''.join(n.encode('gb2312').ljust(9, b'\0') for n, _, _ in places)
    speeds = b''.join(s.to_bytes(2, 'little') for _, s, _ in places)
    dates = b''.join(d.encode().ljust(9, b'\0') for _, _, d in places)
    return names + speeds + dates


def recordsdownup(page, url, folder):
    page.open(url)
    good = recordsfile([('王五', 88, '24.05.01'), ('cd', 70, '24.04.30'), ('赵六', 41, '23.12.31')])
    cases = [
        ('short', good[:59], False),
        ('a name without its end', b'x' * 9 + good[9:], False),
        ('a date that is no date', good[:33] + b'24-05-01\0' + good[42:], False),
        ('a good one', good, True),
    ]
    for what, content, taken in cases:
        path = os.path.join(folder, 'up.dat')
        with open(path, 'wb') as f:
            f.write(content)
        before = stored(page, 'test.dat')
        shown = page.evaluate("document.getElementById('message').textContent")
        choosefile(page, '#recordsfile', path)
        message = pagemessage(page, shown)
        if taken:
            assert message.startswith('the records are back'), (what, message)
            page.wait(f"({STORED.replace('NAME', 'test.dat')}).then(b => b && b.length === 60 && b[0] === {good[0]})",
                      timeout=2, what='the records in IndexedDB')
        else:
            assert message.startswith('not a records file'), (what, message)
            time.sleep(0.2)
            assert stored(page, 'test.dat') == before, (what, 'the stored records stay')
        page.evaluate("document.getElementById('message').textContent = ''")
    # Taken out through the page: the file as it is stored.
    downloads = os.path.join(folder, 'downloads')
    os.makedirs(downloads, exist_ok=True)
    page.call('Browser.setDownloadBehavior', behavior='allow', downloadPath=downloads)
    page.evaluate("document.getElementById('download').click()")
    target = os.path.join(downloads, 'test.dat')
    deadline = time.time() + 5
    while not (os.path.exists(target) and os.path.getsize(target) == 60) and time.time() < deadline:
        time.sleep(0.05)
    with open(target, 'rb') as f:
        assert f.read() == good, 'the download is the records file'


def namedtyping(page, url):
    page.open(url)
    assert page.evaluate('document.activeElement.id') == 'field', 'the text field has the focus'
    settle(page)
    empty = page.pixels()
    page.type('ab')
    settle(page)
    letters = page.pixels()
    assert region(letters, LETTERS) != region(empty, LETTERS), 'letters typed show in the name field'
    page.call('Input.imeSetComposition', text='li', selectionStart=2, selectionEnd=2)
    settle(page)
    composing = page.pixels()
    assert region(composing, NEXT) == region(letters, NEXT), 'the composition alone types nothing'
    page.call('Input.insertText', text='李')
    settle(page)
    chinese = page.pixels()
    assert region(chinese, NEXT) != region(letters, NEXT), 'the committed character shows'
    assert region(chinese, LETTERS) == region(letters, LETTERS), 'after the letters'
    # Backspace takes the character back whole: both of its bytes.
    page.key('Backspace', 'Backspace', 8)
    settle(page)
    assert region(page.pixels(), NEXT) == region(letters, NEXT), 'Backspace takes the whole character back'
    # Tab stays with the game.
    page.key('Tab', 'Tab', 9)
    assert page.evaluate('document.activeElement.id') == 'field', 'Tab keeps the focus'


def nostorage(page, url):
    page.open(url, before=NOSTORAGE)
    note = page.wait("document.getElementById('storage').hidden === false &&"
                     " document.getElementById('storage').textContent", what='the storage warning')
    assert 'will not be kept' in note, note
    settle(page)
    empty = region(page.pixels(), LETTERS)
    page.type('ab')
    settle(page)
    assert region(page.pixels(), LETTERS) != empty, 'the game plays without storage'


def addedtextsurvives(page, url, folder):
    page.open(url)
    name = '晚风' + url[-7:-5]
    path = os.path.join(folder, name + '.txt')
    with open(path, 'wb') as f:
        f.write(TEXT)
    choosefile(page, '#textfile', path)
    message = page.wait("document.getElementById('message').textContent", what='the text added')
    assert message.startswith(f'added {name}.qv'), message
    # In IndexedDB within a second: read from another page's view of the database.
    started = time.time()
    page.wait(f"({STORED.replace('NAME', name + '.qv')}).then(b => !!b)", timeout=5, what='the text in IndexedDB')
    assert time.time() - started < 1.0, 'saved within a second'
    page.open(url)
    assert page.evaluate(f"FS.readdir('/play').includes('{name}.qv')"), 'the text is there after a reload'


def names(records):
    return [records[9 * place:9 * place + 9].split(b'\0')[0] for place in range(3)]


def locks(page):
    return [lock for lock in page.evaluate('velmorinLockLog') if lock['name'] == RECORDSLOCK]


def holdlock(page, url, millis):
    """The records' lock taken from a page of the site that runs no game, held for a while."""
    page.call('Page.navigate', url=url + 'index.html')
    page.wait("document.readyState === 'complete'", what='the front page')
    page.evaluate(f"new Promise(held => navigator.locks.request('{RECORDSLOCK}',"
                  f" () => {{ held(); return new Promise(done => setTimeout(done, {millis})); }}))")


def recordsfromtwotabs(browser, url, folder):
    tabs = [browser.page() for _ in range(2)]
    holder = browser.page()
    try:
        for tab in tabs:
            tab.call('Page.addScriptToEvaluateOnNewDocument', source=LOCKLOG)
        tabs[1].call('Page.addScriptToEvaluateOnNewDocument', source=DEAF)
        # A history kept from before, as the page stores a file; then both read the table at
        # their start, before either has a record, and their runs start together.
        tabs[0].open(url)
        tabs[0].evaluate(PUTSTORED.replace('NAME', 'history.csv').replace('BYTES', repr(list(HISTORY))))
        listed = [tolist(tab, url + f'?clockrate={FASTCLOCK}', folder, name)[1] for tab, name in zip(tabs, ('ta', 'tb'))]
        for tab in tabs:
            tab.key('Enter', 'Enter', 13)
        for tab, before in zip(tabs, listed):
            beginrun(tab, before, enter=False)
        typerecord(tabs)
        # The two saves wait for the lock together, and take it one after the other: the first
        # tab's first, as it asked first.
        holdlock(holder, url[:url.rindex('/') + 1], 1000)
        endrun(tabs[0])
        tabs[0].wait(f"velmorinLockLog.some(l => l.name === '{RECORDSLOCK}')", what='the first tab asking for the lock')
        endrun(tabs[1])
        for tab in tabs:
            tab.wait(f"velmorinLockLog.some(l => l.name === '{RECORDSLOCK}' && l.released)", what='the save under the lock')
        (first,), (second,) = (locks(tab) for tab in tabs)
        for lock in (first, second):
            assert lock['granted'] - lock['asked'] > 500, ('each save waited for the lock', lock)
        assert second['granted'] >= first['released'], ('one save at a time', first, second)
        print(f'    the locked saves held the lock {first["released"] - first["granted"]} and'
              f' {second["released"] - second["granted"]} ms', flush=True)
        records = stored(tabs[0], 'test.dat')
        assert sorted(names(records)[:2]) == [b'ta', b'tb'], names(records)
        assert not [key for key in tabs[0].evaluate(STOREDKEYS) if key.endswith('.$$$')], 'no unique file is left stored'
        # The tab that saved first hears of the other's save; either has the table after a reload.
        for tab in tabs:
            tab.wait(f"(b => b.length === 60 && b.every((x, i) => x === {list(records)}[i]))"
                     "(FS.readFile('/play/test.dat'))", timeout=2, what='the other tab\'s save in the folder')
        # The leaderboards' OK ends the runs: each appends to the history, with no lock.
        for tab in tabs:
            settle(tab)
            tab.key('Enter', 'Enter', 13)
        tabs[0].wait(f"({STORED.replace('NAME', 'history.csv')}).then(b => b &&"
                     " ['ta', 'tb'].every(name => new TextDecoder().decode(new Uint8Array(b)).includes(`,${name},`)))",
                     timeout=3, what='both runs in the stored history')
        history = stored(tabs[0], 'history.csv')
        assert history.startswith(HISTORY) and history.count(b'\n') == 3, history
        tabs[0].open(url)
        assert bytes(tabs[0].evaluate("Array.from(FS.readFile('/play/test.dat'))")) == records, 'the reloaded page has both'
        assert bytes(tabs[0].evaluate("Array.from(FS.readFile('/play/history.csv'))")) == history, 'and both runs'
    finally:
        for page in tabs + [holder]:
            page.close()


def locktimesout(browser, url, folder):
    tab, holder = browser.page(), browser.page()
    try:
        tab.call('Page.addScriptToEvaluateOnNewDocument', source=LOCKLOG)
        startrun(tab, url + f'?clockrate={FASTCLOCK}', folder, 'tc')
        typerecord([tab])
        holdlock(holder, url[:url.rindex('/') + 1], 8000)
        endrun(tab)
        # The program waits about three seconds for the lock, then saves as the tab has the table.
        tab.wait(f"velmorinLockLog.some(l => l.name === '{RECORDSLOCK}' && l.failed)", timeout=6, what='the lock given up')
        (lock,) = locks(tab)
        assert 'granted' not in lock and 2500 < lock['failed'] - lock['asked'] < 4500, lock
        tab.wait(f"({STORED.replace('NAME', 'test.dat')}).then(b => b && [0, 9, 18].some(i => b[i] === 116 && b[i + 1] === 99 && !b[i + 2]))",
                 timeout=3, what='the record saved all the same')
    finally:
        for page in (tab, holder):
            page.close()


def showlist(page):
    page.type('ab')
    page.key('Enter', 'Enter', 13)  # the name
    settle(page)
    page.key('Enter', 'Enter', 13)  # 测试: the list of texts
    settle(page)
    return page.pixels()


def addtext(page, folder, name):
    path = os.path.join(folder, name + '.txt')
    with open(path, 'wb') as f:
        f.write(TEXT)
    shown = page.evaluate("document.getElementById('message').textContent")
    choosefile(page, '#textfile', path)
    message = pagemessage(page, shown)
    assert message.startswith(f'added {name}.qv'), message
    page.wait(f"({STORED.replace('NAME', name + '.qv')}).then(b => !!b)", timeout=2, what='the text in IndexedDB')


def textsfromtwotabs(browser, url, folder):
    # The first tab's text sorts before every other, the second's after those the list shows.
    first, second = browser.page(), browser.page()
    try:
        first.open(url)
        second.open(url)
        before = showlist(second)
        addtext(first, folder, 'aa')
        addtext(second, folder, '座谈')
        assert stored(second, 'aa.qv') == stored(first, 'aa.qv') is not None, 'the first tab\'s text is kept'
        first.wait("FS.readdir('/play').includes('座谈.qv')", timeout=2, what='the first tab hearing of the other\'s text')
        second.open(url)
        after = showlist(second)
        assert region(after, LISTROW[0]) != region(before, LISTROW[0]), 'a text before all the others'
        for k in range(1, 7):
            assert region(after, LISTROW[k + 1]) == region(before, LISTROW[k]), ('the others a row lower', k)
    finally:
        first.close()
        second.close()


def onetabwithoutlocks(browser, url):
    first, second = browser.page(), browser.page()
    try:
        first.open(url, before=NOLOCKS)
        assert first.evaluate("document.getElementById('elsewhere').hidden"), 'the first tab runs'
        second.call('Page.addScriptToEvaluateOnNewDocument', source=NOLOCKS)
        second.call('Page.navigate', url=url)
        note = second.wait("(note => note && !note.hidden && note.textContent)(document.getElementById('elsewhere'))",
                           what='the note of the other tab')
        assert 'open in another tab' in note, note
        time.sleep(1)
        assert second.evaluate('Module.velmorinFrames') == 0 and not second.evaluate('Module.calledRun'), \
            'the second tab does not run the game'
        settle(first)
        empty = region(first.pixels(), LETTERS)
        first.type('ab')
        settle(first)
        assert region(first.pixels(), LETTERS) != empty, 'the first tab plays on'
        # Once the first tab is closed, the other runs the game.
        first.close()
        second.open(url)
        assert second.evaluate("document.getElementById('elsewhere').hidden"), 'the second tab runs'
    finally:
        first.close()
        second.close()


def ending(page, url):
    page.open(url)
    page.type('ab')
    page.key('Enter', 'Enter', 13)   # the name
    settle(page)
    page.key('Escape', 'Escape', 27)  # the exit dialog
    settle(page)
    page.key('Tab', 'Tab', 9)         # 继续练 to 休息休息
    page.key('Enter', 'Enter', 13)
    page.wait("document.getElementById('ended').hidden === false", what='the page saying the game ended')
    assert page.evaluate('window.velmorinStatus') == 0


# A phone in portrait: CSS pixels across and down, device pixels per CSS pixel.
PHONE = (390, 844, 3)
CANVASRECT = "(r => [r.left, r.top, r.width, r.height])(document.getElementById('screen').getBoundingClientRect())"
SIDEWAYS = "[document.documentElement.scrollWidth, document.documentElement.clientWidth]"
# The main screen's button 退出 and, in its exit dialog, 继续练 and 休息休息; the dialog's
# words, away from the pointer a tap leaves on a button.
QUITBUTTON = (575, 135)
GOONBUTTON = (345, 220)
RESTBUTTON = (350, 260)
EXITDIALOG = (180, 180, 300, 270)


def screen(page, width, height, ratio, touch=True):
    """The page's viewport as a screen's: a phone's (mobile, with touch) or a desktop's."""
    page.call('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=ratio, mobile=touch)
    page.call('Emulation.setTouchEmulationEnabled', enabled=touch, maxTouchPoints=5)


def tap(page, x, y):
    """A finger's tap on the game's pixel (x, y), its touch down and up sent at once (within one
    of the PC's ticks); the page's point it touched."""
    left, top, width, height = page.evaluate(CANVASRECT)
    point = {'x': left + (x + 0.5) * width / 640, 'y': top + (y + 0.5) * height / 480}
    page.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[point])
    page.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])
    return point


def softbackspace(page):
    """A soft keyboard's Backspace: a key the page cannot tell (229) and the edit it makes."""
    page.call('Input.dispatchKeyEvent', type='rawKeyDown', key='Unidentified', windowsVirtualKeyCode=229,
              commands=['deleteBackward'])
    page.call('Input.dispatchKeyEvent', type='keyUp', key='Unidentified', windowsVirtualKeyCode=229)


def taptyping(page, url):
    screen(page, *PHONE)
    page.open(url)
    page.evaluate('document.activeElement.blur()')
    assert page.evaluate('document.activeElement.id') != 'field'
    tapped = tap(page, LETTERS[0] + 4, LETTERS[1] + 8)
    assert page.evaluate('document.activeElement.id') == 'field', 'a tap focuses the text field'
    left, top = page.evaluate("(r => [r.left, r.top])(document.getElementById('field').getBoundingClientRect())")
    assert abs(left - tapped['x']) < 1 and abs(top - tapped['y']) < 1, ('the field is where the tap was', left, top, tapped)
    settle(page)
    empty = page.pixels()
    # A soft keyboard's letters come as text, its Chinese as a composition and the text it commits.
    page.call('Input.insertText', text='ab')
    settle(page)
    letters = page.pixels()
    assert region(letters, LETTERS) != region(empty, LETTERS), 'the letters show in the name field'
    page.ime('li', '李')
    settle(page)
    assert region(page.pixels(), NEXT) != region(letters, NEXT), 'the character committed shows'
    softbackspace(page)
    settle(page)
    assert region(page.pixels(), NEXT) == region(letters, NEXT), 'the soft keyboard\'s Backspace takes it back'
    assert page.evaluate('document.activeElement.id') == 'field', 'the field keeps the focus'


def tapclicks(page, url):
    screen(page, *PHONE)
    page.open(url)
    tap(page, LETTERS[0] + 4, LETTERS[1] + 8)
    page.call('Input.insertText', text='ab')
    page.key('Enter', 'Enter', 13)  # the name
    settle(page)
    main = region(page.pixels(), EXITDIALOG)
    # 退出 first a button without the focus, then the focused one; in its dialog 继续练, which
    # has the focus, and last 休息休息, which has not.
    for round in range(3):
        tap(page, *QUITBUTTON)
        settle(page)
        assert region(page.pixels(), EXITDIALOG) != main, (round, 'a tap on 退出 opens the exit dialog')
        tap(page, *GOONBUTTON)
        settle(page)
        assert region(page.pixels(), EXITDIALOG) == main, (round, 'a tap on 继续练 closes it')
    tap(page, *QUITBUTTON)
    settle(page)
    tap(page, *RESTBUTTON)
    page.wait("document.getElementById('ended').hidden === false", timeout=5, what='a tap on 休息休息 ending the game')
    assert page.evaluate('window.velmorinStatus') == 0


# Screens (CSS pixels across and down, device pixels per CSS pixel) with the device pixels per
# game pixel the canvas takes: a whole number, or None for the screen's width at a smooth scale.
SCREENS = [
    ('a phone', *PHONE, True, None),
    ('a small phone', 320, 568, 2, True, 1),
    ('a small phone of three device pixels', 320, 640, 3, True, None),
    ('a phone of 2.625', 412, 915, 2.625, True, None),
    ('a narrow window, where two leave less than a tenth unused', 600, 900, 2.2, False, 2),
    ('a desktop, the help below the screen', 1280, 1000, 1, False, 1),
]


def fitsthewidth(page, url):
    for what, width, height, ratio, touch, whole in SCREENS:
        screen(page, width, height, ratio, touch)
        page.open(url)
        shown, rendering = page.evaluate(f"[{CANVASRECT}[2], getComputedStyle(document.getElementById('screen')).imageRendering]")
        assert shown <= width, (what, 'the canvas fits the width', shown)
        if whole:
            assert abs(shown * ratio - 640 * whole) < 0.1 and rendering != 'auto', (what, shown * ratio, rendering)
        else:
            assert shown >= 0.9 * width and rendering == 'auto', (what, shown, rendering)
        scrolled, room = page.evaluate(SIDEWAYS)
        assert scrolled <= room, (what, 'nothing scrolls sideways', scrolled, room)


def historyfits(page, url):
    page.open(url)
    page.evaluate(PUTSTORED.replace('NAME', 'history.csv').replace('BYTES', repr(list(missedhistory(MISSABLE[:9])))))
    for width in (390, 320):
        screen(page, width, 844, 3)
        page.open(url)
        openhistory(page)
        page.wait(f"(t => t.length === 2 && t[0].length === 3)({HISTORYTABLES})", what='the history\'s tables')
        scrolled, room = page.evaluate(SIDEWAYS)
        assert scrolled <= room, (width, 'nothing scrolls sideways with the history open', scrolled, room)
        right = page.evaluate("Math.max(...Array.from(document.querySelectorAll('#historyruns table'),"
                              " t => t.getBoundingClientRect().right))")
        assert right <= width, (width, 'the tables stay on the screen', right)
    assert page.evaluate("Array.from(document.querySelectorAll('#historyruns table')).some(t => t.scrollWidth > t.clientWidth)"), \
        'a table too wide for 320 pixels scrolls in its own box'


def dragsscroll(page, url):
    screen(page, 320, 480, 2)
    page.open(url)

    def drag(y):
        page.evaluate('scrollTo(0, 0)')
        page.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': 160, 'y': y}])
        for step in range(1, 11):
            page.call('Input.dispatchTouchEvent', type='touchMove', touchPoints=[{'x': 160, 'y': y - 15 * step}])
            time.sleep(0.02)
        page.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])
        time.sleep(0.3)
        return page.evaluate('scrollY')

    assert drag(200) == 0, 'a drag on the canvas leaves the page where it is'
    assert drag(page.evaluate("document.getElementById('help').getBoundingClientRect().top + 10")) > 50, \
        'a drag on the text below scrolls the page'


SUITE = os.path.abspath(__file__)
BENCH = os.path.join(os.path.dirname(SUITE), '..', '..', 'bench', 'web.py')
LONGTEST = 'ARecordSetOnAFastClockSurvivesAReload'


def until(condition, timeout, what):
    deadline = time.time() + timeout
    while not condition():
        assert time.time() < deadline, f'timed out waiting for {what}'
        time.sleep(0.02)


def logged(log):
    """The browsers a child wrote into its log: session and profile each."""
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return [(int(session), profile) for session, profile in (line.split() for line in f if line.endswith('\n'))]


def rendering(started):
    """Whether one of these browsers runs a page."""
    return any('--type=renderer' in command for _, command in cdp.living({s for s, _ in started}, []))


def child(command, folder, **environment):
    """A child process that starts browsers, and the log where it names them."""
    log = os.path.join(folder, 'browsers.log')
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, VELMORIN_BROWSERLOG=log, **environment)
    return subprocess.Popen([sys.executable, *command], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True), log


def endchild(process, log):
    """What a test of a child leaves behind when it fails: the child and its browsers ended."""
    if process.poll() is None:
        process.kill()
        process.communicate()
    for session, profile in logged(log):
        try:
            os.killpg(session, signal.SIGKILL)
        except ProcessLookupError:
            pass
        shutil.rmtree(profile, ignore_errors=True)


def browserdies(site, folder):
    browser = cdp.Browser()
    try:
        page = browser.page()
        page.open(site.url + 'hz.html')
        # The browser itself dies (its launcher's child); its renderers and helpers are left.
        (main,) = [pid for pid, command in cdp.living({browser.process.pid}, [])
                   if '--type=' not in command and not command.startswith('/bin/sh')]
        os.kill(main, signal.SIGKILL)
        try:
            page.evaluate('1')
            raise AssertionError('the page answers without its browser')
        except (OSError, websocket.WebSocketException):
            pass  # the test that used it fails here
    finally:
        browser.close()
    left = cdp.leftovers([(browser.process.pid, browser.profile)])
    assert not left, left


# Children that start browsers and the signal that ends each: as its first browser starts, or
# once that browser runs a page. SIGINT is a terminal's Ctrl-C.
SIGNALLED = [
    ('the suite, as its browser starts', [SUITE, 'SITE', LONGTEST], False, signal.SIGTERM),
    ('the suite, in the middle of a test', [SUITE, 'SITE', LONGTEST], True, signal.SIGTERM),
    ('the suite, by Ctrl-C in the middle of a test', [SUITE, 'SITE', LONGTEST], True, signal.SIGINT),
    ('the benchmark, in the middle of its run', [BENCH, 'SITE', 'hz'], True, signal.SIGTERM),
]


def signalled(site, folder):
    for what, command, running, number in SIGNALLED:
        process, log = child([site.folder if part == 'SITE' else part for part in command], folder)
        try:
            until(lambda: logged(log), 20, (what, 'its browser'))
            if running:
                until(lambda: rendering(logged(log)), 20, (what, 'its page'))
                time.sleep(0.5)
            process.send_signal(number)
            output = process.communicate(timeout=30)[0]
            assert process.returncode == 1, (what, process.returncode, output[-2000:])
            left = cdp.leftovers(logged(log))
            assert not left, (what, left)
        finally:
            endchild(process, log)


def benchends(site, folder):
    process, log = child([BENCH, site.folder, 'hz'], folder, BENCH_IDLE='0.1', BENCH_SETTLE='0', BENCH_KEYS='2')
    try:
        output = process.communicate(timeout=120)[0]
        # Its figures may miss their aims on a busy machine: what counts is that it ran to its end.
        assert process.returncode in (0, 1) and 'Traceback' not in output, (process.returncode, output[-2000:])
        assert logged(log), 'the benchmark started a browser'
        left = cdp.leftovers(logged(log))
        assert not left, left
    finally:
        endchild(process, log)
# The app: the manifest every page links, and the service worker that keeps the site.
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
WEBAPP = [sys.executable, os.path.join(ROOT, 'tools', 'webapp.py'), 'worker', os.path.join(ROOT, 'host', 'web', 'page', 'sw.js')]
SITE = None  # the site's folder, for the tests that serve copies of it
ACTIVE = "navigator.serviceWorker.ready.then(r => r.active.state === 'activated' && !!navigator.serviceWorker.controller)"
# The versions kept for the page's own folder (a cache is named by version and folder).
CACHES = ("caches.keys().then(names => names.filter(n => n.endsWith(' ' + new URL('./', location).pathname))"
          ".map(n => n.split(' ')[0]))")
UPDATENOTE = "(note => !note.hidden && note.textContent)(document.getElementById('update'))"
UPDATETEXTS = ('A new version is ready: it starts the next time you open the game.', '新版本已经准备好，下次打开时启用。')
FETCHED = "fetch('NAME').then(r => r.text(), () => 'refused')"


def manifest(page, url):
    folder = url[:url.rindex('/') + 1]
    for address in (url, folder + 'index.html'):
        page.call('Page.navigate', url=address)
        page.wait("document.readyState === 'complete'", what=address)
        result = page.call('Page.getAppManifest')
        assert result['url'] == folder + 'velmorin.webmanifest' and result['errors'] == [], (address, result)
    parsed, data = result['manifest'], json.loads(result['data'])
    assert parsed['startUrl'] == parsed['scope'] == folder and parsed['display'] == 'kStandalone', parsed
    # A name in each language: Chinese by default, English among the translations.
    english = data['translations']['en']
    for key in ('name', 'short_name'):
        assert data['lang'] == 'zh-CN' and re.search('[\u4e00-\u9fff]', data[key]) and english[key].isascii(), (key, data)
    kinds = set()
    for icon in data['icons']:
        size = int(icon['sizes'].split('x')[0])
        shown = page.evaluate(f"fetch({icon['src']!r}).then(r => r.blob()).then(createImageBitmap)"
                              ".then(b => [b.width, b.height], e => String(e))")
        assert shown == [size, size], (icon, shown)
        kinds.add((size, icon.get('purpose', 'any')))
    assert {(192, 'any'), (512, 'any'), (512, 'maskable')} <= kinds, kinds


# A browser that refuses to register the service worker, and one that has none (the page keeps
# the scripts of the cases before).
NOWORKER = [('a refused registration', "ServiceWorkerContainer.prototype.register ="
             " () => Promise.reject(new DOMException('refused', 'SecurityError'));"),
            ('no service worker', 'delete Navigator.prototype.serviceWorker;')]


def withoutworker(page, url):
    for what, before in NOWORKER:
        page.open(url, before=before)
        page.wait("document.readyState === 'complete'", what='the page loaded')
        settle(page)
        empty = region(page.pixels(), LETTERS)
        page.type('ab')
        settle(page)
        assert region(page.pixels(), LETTERS) != empty, (what, 'the game plays')
        assert not page.evaluate(UPDATENOTE), what
        thrown = [e for e in page.events if e.get('method') == 'Runtime.exceptionThrown']
        assert not thrown, (what, thrown)


def sitecopy(folder, name):
    """A copy of the site in a folder of the test's, which a server of its own serves: the site
    in a folder below the server's top, as any server may host it."""
    copy = os.path.join(folder, name)
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(SITE, copy)
    return copy


def changesite(copy, css):
    """A new version of a site's copy: a line added to its page.css and its worker made anew
    over it by the build's own tool."""
    with open(os.path.join(copy, 'page.css'), 'a') as f:
        f.write(css)
    subprocess.run(WEBAPP + [copy], check=True)


def version(copy):
    with open(os.path.join(copy, 'sw.js')) as f:
        return re.search("velmorin-[0-9a-f]{16}", f.read()).group()


def firstvisit(page, url, copy):
    page.open(url)
    page.wait(ACTIVE, what='the service worker active')
    assert page.evaluate(CACHES) == [version(copy)], page.evaluate(CACHES)
    assert not page.evaluate(UPDATENOTE), 'no new version on the first visit'


def offline(browser, url, folder):
    build = url[-7:-5]
    copy = sitecopy(folder, 'offline-' + build)
    site = cdp.Site(folder)
    page = browser.page()
    try:
        top = site.url + os.path.basename(copy) + '/'
        appurl = top + build + '.html'
        firstvisit(page, appurl, copy)
        # Another version of the site in another folder of the same host keeps its own cache and
        # leaves this one's.
        other = sitecopy(folder, 'offline-other-' + build)
        changesite(other, '/* another version */\n')
        elsewhere = browser.page()
        try:
            firstvisit(elsewhere, site.url + os.path.basename(other) + '/' + build + '.html', other)
        finally:
            elsewhere.close()
        assert page.evaluate(CACHES) == [version(copy)], 'the other folder left this one\'s cache'
        site.close()
        # What is not the site's goes to the network, none now; a range too, which the browser's
        # HTTP cache may answer, but never whole as the worker's cache would.
        for what, request, answers in (('a file not of the site', "'missing.txt'", ['refused']),
                                       ('a range', "'hz.data', { headers: { Range: 'bytes=0-1' } }", [206, 'refused'])):
            answer = page.evaluate(f"fetch({request}).then(r => r.status, () => 'refused')")
            assert answer in answers, (what, answer)
        # The front page, the app's start, and the game's page: all without a server.
        page.call('Page.navigate', url=top)
        page.wait("document.querySelectorAll('a[href=\"hz.html\"]').length === 1", what='the front page')
        # Reloaded with no server: the name entry, then a record on the fast clock, saved.
        main = startrun(page, appurl + f'?clockrate={FASTCLOCK}', folder)
        typerecord([page])
        endrun(page)
        page.wait(f"({STORED.replace('NAME', 'test.dat')}).then(b => b && b.length === 60 && b[0] === 97)",
                  timeout=3, what='the records in IndexedDB')
        settle(page)
        page.key('Enter', 'Enter', 13)    # the leaderboard's OK
        page.wait(f"{HISTORYFILE}.filter(b => b === 10).length === 2", what='the run in the history')
        # The history's module, fetched when it is opened, is kept too.
        openhistory(page)
        latest = page.wait(f"(t => t.length === 2 && t[0])({HISTORYTABLES})", what='the history\'s tables')
        assert [row[1] for row in latest] == [SAME], latest
        page.open(appurl)
        page.type('ab')
        page.key('Enter', 'Enter', 13)
        settle(page)
        assert region(page.pixels(), BEST) != region(main, BEST), 'the side panel shows the new best'
    finally:
        page.close()
        site.close()


def versions(page):
    """The service workers' versions as the browser reports them: each one's status, by id."""
    page.evaluate('0')  # the events that came meanwhile
    found = {}
    for event in page.events:
        if event.get('method') == 'ServiceWorker.workerVersionUpdated':
            found.update((v['versionId'], v['status']) for v in event['params']['versions'])
    return found


def update(browser, url, folder):
    build = url[-7:-5]
    copy = sitecopy(folder, 'update-' + build)
    site = cdp.Site(folder)
    first = browser.page()
    try:
        appurl = site.url + os.path.basename(copy) + '/' + build + '.html'
        firstvisit(first, appurl, copy)
        old, css = version(copy), first.evaluate(FETCHED.replace('NAME', 'page.css'))
        # A file changed, the site's worker made anew over it and the server started again.
        site.close()
        changesite(copy, '/* changed */\n')
        new = version(copy)
        assert new != old
        site = cdp.Site(folder, port=site.port)
        # The next start: the old version plays on, with its own files, and the new one waits.
        first.open(appurl)
        note = first.wait(UPDATENOTE, what='the note of the new version')
        assert note in UPDATETEXTS, note
        assert first.evaluate(FETCHED.replace('NAME', 'page.css')) == css, 'the open page keeps its version\'s files'
        assert sorted(first.evaluate(CACHES)) == sorted([old, new])
        first.close()
        # The start after it, once the old version's page is closed: the new version.
        second = browser.page()
        second.call('ServiceWorker.enable')
        deadline = time.time() + 10
        while (lambda found: not found or found[max(found, key=int)] != 'activated')(versions(second)):
            assert time.time() < deadline, ('the new version activated', versions(second))
            time.sleep(0.05)
        second.open(appurl)
        assert second.evaluate(FETCHED.replace('NAME', 'page.css')).endswith('/* changed */\n'), 'the new file is served'
        assert second.evaluate(CACHES) == [new], 'the old version\'s cache is gone'
        time.sleep(0.5)
        assert not second.evaluate(UPDATENOTE), 'no note once the new version runs'
        second.close()
    finally:
        first.close()
        site.close()
# The browser's languages, the page's language they choose, and why.
LANGUAGES = [
    ('zh-CN,zh', 'zh', 'Chinese'),
    ('zh-TW,en-US', 'zh', 'traditional Chinese reads simplified'),
    ('fr-FR,zh-HK,en', 'zh', 'a Chinese before any English'),
    ('en-GB,zh-CN', 'en', 'English before Chinese'),
    ('de-DE,ja', 'en', 'neither: English'),
]
HTMLLANG = {'zh': 'zh-CN', 'en': 'en'}
# The page's texts as its tables have them and as it shows them: the html's language, each
# element's text of data-t and label of data-label with its key, the switch and the title.
SHOWN = ("(() => ({ lang: document.documentElement.lang, title: document.title,"
         " languages: navigator.languages, switch: document.getElementById('language').textContent,"
         " texts: Array.from(document.querySelectorAll('[data-t]'), e => [e.dataset.t, e.textContent])"
         ".concat(Array.from(document.querySelectorAll('[data-label]'), e => [e.dataset.label, e.getAttribute('aria-label')])),"
         " tables: Object.fromEntries(Object.entries(velmorinTexts.TABLES).map(([l, t]) =>"
         " [l, Object.fromEntries(Object.entries(t).filter(([k, v]) => typeof v === 'string'))])) }))()")
NOLOCALSTORAGE = ("Object.defineProperty(window, 'localStorage', {get() {"
                  " throw new DOMException('refused', 'SecurityError'); }});")
SWITCH = "document.getElementById('language').click()"


def openfront(page, url):
    """A page that runs no game (the front page), loaded."""
    page.call('Page.navigate', url=url)
    page.wait("document.readyState === 'complete' && typeof velmorinTexts === 'object'", what='the page loaded')


def speaks(page, language, what):
    """The page shows every text of its language's table, its html's language and title say it."""
    shown = page.evaluate(SHOWN)
    table = shown['tables'][language]
    assert shown['lang'] == HTMLLANG[language], (what, shown['lang'])
    assert shown['texts'], what
    for key, text in shown['texts']:
        assert text == table[key] and text, (what, key, text)
    assert shown['switch'] == shown['tables']['en' if language == 'zh' else 'zh']['name'], (what, shown['switch'])
    assert ('中文打字测试' in shown['title']) == (language == 'zh'), (what, shown['title'])
    return shown


def writefile(folder, name, content):
    path = os.path.join(folder, name)
    with open(path, 'wb') as f:
        f.write(content)
    return path


def modulesays(page, folder, language, name):
    """A text added and a records file refused: the module's messages in the page's language,
    with the page's own words around them."""
    said = []
    for selector, file, content in (('#textfile', name + '.txt', TEXT), ('#recordsfile', 'short.dat', b'x' * 59)):
        shown = page.evaluate("document.getElementById('message').textContent")
        choosefile(page, selector, writefile(folder, file, content))
        said.append(pagemessage(page, shown))
    added, refused = said
    if language == 'zh':
        assert added.startswith(f'已添加 {name}.qv：') and added.endswith('字，按 UTF-8 读取。游戏下次启动时会列出它。'), added
        assert refused == '不是龙虎榜文件：它有 59 字节，而龙虎榜文件应有 60 字节。', refused
    else:
        assert added.startswith(f'added {name}.qv: ') and added.endswith(
            ' characters, read as UTF-8. The game lists it from its next start.'), added
        assert refused == 'not a records file: it has 59 bytes, and a records file has 60.', refused


def browserlanguage(page, url, folder):
    for tags, language, what in LANGUAGES:
        page.languages(tags)
        openfront(page, url[:url.rindex('/') + 1] + 'index.html')
        shown = speaks(page, language, ('front page', what))
        assert shown['languages'] == tags.split(','), shown['languages']
        page.open(url)
        speaks(page, language, ('game page', what))
    # The modules' messages, in both languages.
    for tags, language, _ in LANGUAGES[:1] + LANGUAGES[-1:]:
        page.languages(tags)
        page.open(url)
        modulesays(page, folder, language, 'yu' + language)


# The history's headings and buttons, as a set's JSON.
HISTORYWORDS = ("JSON.stringify([...new Set(Array.from(document.querySelectorAll('#historyview th, #historyview button'),"
                " e => e.textContent))].sort())")


def historywords(page, language):
    return json.dumps(page.evaluate(f"JSON.stringify((t => [...new Set([...t.headings, t.share, t.historydownload, t.weak])]"
                                    f".sort())(velmorinTexts.TABLES.{language}))"))


def languageswitch(page, url, folder):
    page.languages('en-US,en')
    page.open(url)
    page.evaluate(PUTSTORED.replace('NAME', 'history.csv').replace('BYTES', repr(list(missedhistory(MISSABLE[:6])))))
    page.open(url)
    speaks(page, 'en', 'before the switch')
    page.evaluate('window.notreloaded = true')
    choosefile(page, '#textfile', writefile(folder, 'qiehuan.txt', TEXT))
    english = pagemessage(page)
    page.evaluate(SWITCH)
    # At once, without a reload: the page's texts, and its words around the last message.
    speaks(page, 'zh', 'switched')
    assert page.evaluate('window.notreloaded'), 'the page was not reloaded'
    message = page.evaluate("document.getElementById('message').textContent")
    assert message == english.removesuffix('. The game lists it from its next start.') + '。游戏下次启动时会列出它。', message
    # The game plays on, the keys its own again: the name entry takes letters.
    assert page.evaluate('document.activeElement.id') == 'field', 'the text field has the focus again'
    settle(page)
    empty = region(page.pixels(), LETTERS)
    page.type('ab')
    settle(page)
    assert region(page.pixels(), LETTERS) != empty, 'letters typed after the switch show'
    # The module speaks Chinese from now on; the history opens in Chinese and follows a switch.
    modulesays(page, folder, 'zh', 'qiehuan2')
    openhistory(page)
    page.wait(f"{HISTORYWORDS} === {historywords(page, 'zh')}", timeout=2, what='the history in Chinese')
    page.evaluate(SWITCH)
    speaks(page, 'en', 'switched back')
    page.wait(f"{HISTORYWORDS} === {historywords(page, 'en')}", timeout=1, what='the history in English')
    modulesays(page, folder, 'en', 'qiehuan3')
    page.evaluate(SWITCH)
    # Remembered after a reload, each way.
    for language in ('zh', 'en'):
        page.open(url)
        speaks(page, language, ('reloaded', language))
        page.evaluate(SWITCH)


def switchwithoutstorage(page, url):
    """A private window: neither localStorage nor IndexedDB. The switch works for the page, its
    note of the storage included, and is forgotten with it."""
    note = "(t => document.getElementById('storage').textContent === t)(velmorinTexts.TABLES.LANG.nostorage)"
    page.languages('en-US,en')
    page.open(url, before=NOLOCALSTORAGE + NOSTORAGE)
    page.wait(note.replace('LANG', 'en'), what='the storage note in English')
    speaks(page, 'en', 'without storage')
    page.evaluate(SWITCH)
    speaks(page, 'zh', 'switched without storage')
    assert page.evaluate(note.replace('LANG', 'zh')), 'the storage note in Chinese'
    page.open(url)
    speaks(page, 'en', 'not remembered without storage')


def textscomplete(page, url):
    """Every text in both tables, of the same kind (a function of as many arguments, a list as
    long), none empty, none saying undefined; and every key the pages use is there."""
    page.open(url)
    kinds = page.evaluate(
        "Object.fromEntries(Object.entries(velmorinTexts.TABLES).map(([l, t]) => [l, Object.fromEntries("
        " Object.entries(t).map(([k, v]) => [k, typeof v === 'function' ? ['function', v.length, v(...Array(v.length).fill(2))]"
        " : Array.isArray(v) ? ['list', v.length, v.join('')] : [typeof v, 0, v]]))]))")
    en, zh = kinds['en'], kinds['zh']
    assert sorted(en) == sorted(zh), ('keys in one table only', sorted(set(en) ^ set(zh)))
    for key in en:
        assert en[key][:2] == zh[key][:2], (key, en[key], zh[key])
        for language, said in (('en', en[key][2]), ('zh', zh[key][2])):
            assert said and 'undefined' not in said and 'NaN' not in said, (language, key, said)
    site = page.evaluate('location.href').rsplit('/', 1)[0]
    used = set()
    for name, pattern in (('page.js', r"\bt\('(\w+)'"), ('history.js', r"\bt\('(\w+)'"),
                          ('index.html', r'data-(?:t|label)="(\w+)"'), (url.rsplit('/', 1)[1], r'data-(?:t|label)="(\w+)"')):
        with urllib.request.urlopen(f'{site}/{name}') as f:
            found = set(re.findall(pattern, f.read().decode()))
        assert found, name
        used |= found
    assert used <= set(en), ('keys the pages use that no table has', sorted(used - set(en)))


def main():
    # Ended from outside, the suite still closes its browsers and their profiles.
    cdp.exitonsignal()
    global SITE
    SITE = sys.argv[1]
    site = cdp.Site(SITE)
    site.folder = SITE
    only = sys.argv[2:]  # test names to run, all when none
    failed = passed = 0
    # Each group on a fresh profile of its own: the records start from the default. The tests of
    # one page get it and the test's folder where they need one; those of tabs, the browser.
    groups = [
        ('page', (('NameEntryTakesLettersAndAnInputMethodsText', namedtyping, False),
                  ('WithoutStorageItPlaysAndWarns', nostorage, False),
                  ('AnAddedTextIsStoredAndSurvivesAReload', addedtextsurvives, True),
                  ('ARightAndAWrongCharacterAreJudgedOnTheCanvas', judged, True),
                  ('AtRestTheRunWakesAtEachTickOnARepeatingTimer', restsonticks, True),
                  ('ARecordSetOnAFastClockSurvivesAReload', recordsurvives, True),
                  ('ARunCountsTheInputMethodsKeysAndItsHistoryShows', runhistory, True),
                  ('TheTextOfMissedCharactersIsRefusedUnderTwentyAndMadeOver', weaktext, True),
                  ('RecordsGoOutAndComeBackThroughThePage', recordsdownup, True),
                  ('TheEndingIsShownOnThePage', ending, False),
                  ('TheManifestParsesAndItsIconsLoad', manifest, False),
                  ('WithoutAServiceWorkerItPlays', withoutworker, False))),
        ('language', (('TheBrowsersLanguageChoosesThePagesAndTheModulesLanguage', browserlanguage, True),
                      ('TheSwitchChangesTheTextsAtOnceAndIsRemembered', languageswitch, True),
                      ('WithoutStorageTheSwitchStillWorksForThePage', switchwithoutstorage, False),
                      ('EveryTextIsInBothTables', textscomplete, False))),
        ('tabs', (('RecordsSetInTwoTabsAreBothKept', recordsfromtwotabs, True),
                  ('ALockHeldElsewhereTooLongIsGivenUp', locktimesout, True),
                  ('TextsAddedInTwoTabsAreBothKeptAndListed', textsfromtwotabs, True),
                  ('WithoutLocksASecondTabDoesNotRun', onetabwithoutlocks, False))),
        ('page', (('ATapFocusesTheFieldAndASoftKeyboardTypesThroughIt', taptyping, False),
                  ('ATapIsAClickOfTheLeftButton', tapclicks, False),
                  ('OnANarrowScreenTheCanvasTakesTheWidthAndNothingScrollsSideways', fitsthewidth, False),
                  ('WithTheHistoryOpenNothingScrollsSideways', historyfits, False),
                  ('ADragScrollsThePageButNotOnTheCanvas', dragsscroll, False))),
        ('app', (('AfterTheFirstVisitItPlaysAndSavesARecordWithNoServer', offline, True),
                 ('AChangedSiteIsTakenAtTheNextStart', update, True))),
    ]
    # Once for both builds: what starts browsers ends them all, when a browser dies, when a signal
    # ends it, and the benchmark's too.
    endings = [('ABrowserThatDiesLeavesNothing', browserdies),
               ('ASignalLeavesNoBrowserBehind', signalled),
               ('TheBenchmarkLeavesNoBrowserBehind', benchends)]
    try:
        with tempfile.TemporaryDirectory() as folder:
            for build in ('hz', 'uc'):
                url = site.url + build + '.html'
                for kind, tests in groups:
                    tests = [test for test in tests if not only or test[0] in only]
                    if not tests:
                        continue
                    browser = cdp.Browser()
                    try:
                        for name, test, infolder in tests:
                            page = browser.page() if kind not in ('tabs', 'app') else None
                            try:
                                test(page or browser, url, *([folder] if infolder else []))
                                passed += 1
                                print(f'[ OK ] Browser.{name} ({build})', flush=True)
                            except Exception as e:  # a failed check or a page that broke
                                failed += 1
                                print(f'[FAIL] Browser.{name} ({build}): {e!r}', flush=True)
                            finally:
                                if page:
                                    page.close()
                    finally:
                        browser.close()
            for name, test in endings:
                if only and name not in only:
                    continue
                try:
                    test(site, folder)
                    passed += 1
                    print(f'[ OK ] Browser.{name}', flush=True)
                except Exception as e:
                    failed += 1
                    print(f'[FAIL] Browser.{name}: {e!r}', flush=True)
    finally:
        site.close()
    # Last, nothing the suite started is left: no browser's process or profile, no server.
    left = cdp.leftovers(cdp.browsers, cdp.ports)
    if left:
        failed += 1
        print(f'[FAIL] Browser.NothingTheSuiteStartedOutlivesIt: {left}', flush=True)
    else:
        passed += 1
        print(f'[ OK ] Browser.NothingTheSuiteStartedOutlivesIt ({len(cdp.browsers)} browsers)', flush=True)
    print(f'{passed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
