#!/usr/bin/env python3
"""The site in headless Chromium, both builds: the name entry takes letters and a name typed
through an input method, the page without storage plays and says so, a text added on the page
is in IndexedDB within a second and there after a reload, and the ending.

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


def region(pixels, box):
    x1, y1, x2, y2 = box
    return [row[x1:x2] for row in pixels[y1:y2]]


def settle(page):
    time.sleep(0.3)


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
    name = '晚风' + url[-7:-5]  # both builds share the origin's play folder
    path = os.path.join(folder, name + '.txt')
    with open(path, 'wb') as f:
        f.write(TEXT)
    document = page.call('DOM.getDocument')
    node = page.call('DOM.querySelector', nodeId=document['root']['nodeId'], selector='#textfile')
    page.call('DOM.setFileInputFiles', files=[path], nodeId=node['nodeId'])
    message = page.wait("document.getElementById('message').textContent", what='the text added')
    assert message.startswith(f'added {name}.qv'), message
    # In IndexedDB within a second: read from another page's view of the database.
    started = time.time()
    stored = ("new Promise(done => { const r = indexedDB.open('/play');"
              " r.onsuccess = () => { const t = r.result.transaction('FILE_DATA').objectStore('FILE_DATA');"
              " const g = t.get('/play/NAME.qv'); g.onsuccess = () => done(!!g.result); g.onerror = () => done(false); };"
              " r.onerror = () => done(false); })").replace('NAME', name)
    page.wait(stored, timeout=5, what='the text in IndexedDB')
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
    browser = cdp.Browser()
    failed = passed = 0
    try:
        with tempfile.TemporaryDirectory() as folder:
            for build in ('hz', 'uc'):
                for name, test in (('NameEntryTakesLettersAndAnInputMethodsText', namedtyping),
                                   ('WithoutStorageItPlaysAndWarns', nostorage),
                                   ('AnAddedTextIsStoredAndSurvivesAReload', lambda p, u: addedtextsurvives(p, u, folder)),
                                   ('TheEndingIsShownOnThePage', ending)):
                    page = browser.page()
                    try:
                        test(page, site.url + build + '.html')
                        passed += 1
                        print(f'[ OK ] Browser.{name} ({build})')
                    except Exception as e:  # a failed check or a page that broke
                        failed += 1
                        print(f'[FAIL] Browser.{name} ({build}): {e}')
                    finally:
                        page.close()
    finally:
        browser.close()
        site.close()
    print(f'{passed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
