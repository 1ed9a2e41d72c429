#!/usr/bin/env python3
"""The site in headless Chromium, both builds: the name entry takes letters and a name typed
through an input method, the page without storage plays and says so, a text added on the page
is in IndexedDB within a second and there after a reload, a text chosen and typed into with
its right and wrong characters judged on the canvas, a record set on a fast clock that survives
a reload, the records taken out and put back, and the ending.

    browser_test.py SITE_FOLDER
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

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


def startrun(page, url, folder):
    """The one-character text added where it is missing and the page reloaded; a name, then
    测试, the list and Enter on its first text. Returns the main screen's pixels."""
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
    page.type('ab')
    page.key('Enter', 'Enter', 13)  # the name
    settle(page)
    main = page.pixels()
    page.key('Enter', 'Enter', 13)  # 测试: the list of texts
    settle(page)
    listed = page.pixels()
    page.key('Enter', 'Enter', 13)  # its first text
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
    return main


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


def recordsurvives(page, url, folder):
    main = startrun(page, url + f'?clockrate={FASTCLOCK}', folder)
    started = time.time()
    assert stored(page, 'test.dat') is None, 'no records yet'
    # Enough right characters for a speed above the default table's 30 a minute over ten
    # minutes and a little more, a line at a time.
    for _ in range(14):
        page.call('Input.insertText', text=SAME * 30)
    typed = time.time() - started
    assert typed * FASTCLOCK < 590, f'typing took {typed:.1f} s, too long for the clock'
    time.sleep(max(0, 640 / FASTCLOCK - typed))
    page.key('Escape', 'Escape', 27)  # the quit dialog
    settle(page)
    page.key('Tab', 'Tab', 9)         # 继续测试 to 不玩了
    page.key('Enter', 'Enter', 13)    # the run ends: its record, then the leaderboard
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


def main():
    site = cdp.Site(sys.argv[1])
    only = sys.argv[2:]  # test names to run, all when none
    failed = passed = 0
    try:
        with tempfile.TemporaryDirectory() as folder:
            for build in ('hz', 'uc'):
                browser = cdp.Browser()  # a fresh profile: the records start from the default
                try:
                    for name, test in (('NameEntryTakesLettersAndAnInputMethodsText', namedtyping),
                                       ('WithoutStorageItPlaysAndWarns', nostorage),
                                       ('AnAddedTextIsStoredAndSurvivesAReload', addedtextsurvives),
                                       ('ARightAndAWrongCharacterAreJudgedOnTheCanvas', judged),
                                       ('ARecordSetOnAFastClockSurvivesAReload', recordsurvives),
                                       ('RecordsGoOutAndComeBackThroughThePage', recordsdownup),
                                       ('TheEndingIsShownOnThePage', ending)):
                        if only and name not in only:
                            continue
                        page = browser.page()
                        try:
                            if test in (namedtyping, nostorage, ending):
                                test(page, site.url + build + '.html')
                            else:
                                test(page, site.url + build + '.html', folder)
                            passed += 1
                            print(f'[ OK ] Browser.{name} ({build})', flush=True)
                        except Exception as e:  # a failed check or a page that broke
                            failed += 1
                            print(f'[FAIL] Browser.{name} ({build}): {e!r}', flush=True)
                        finally:
                            page.close()
                finally:
                    browser.close()
    finally:
        site.close()
    print(f'{passed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
