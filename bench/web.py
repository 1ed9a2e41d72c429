#!/usr/bin/env python3
"""The browser host's figures, in headless Chromium on the built site: the bytes a player
downloads, gzipped, per build, and those the history adds when it is first opened; the time from navigation to the first frame with the files in
the service worker's cache; the time from each key or input event to the canvas change that shows
it; and the CPU the browser's processes use while the page waits at the name entry, in the menu
and in a running test, each against the floor: a page of our own (floor.html) that wakes and
draws as the game at rest must, in a browser of its own set up alike, measured over the same
seconds. Prints each figure against its aim; exits 1 when one misses.

    web.py SITE_FOLDER [BUILD...]      (environment: BENCH_KEYS, BENCH_IDLE, BENCH_SETTLE)
"""
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import cdp  # noqa: E402

KEYS = int(os.environ.get('BENCH_KEYS', '200'))
IDLE = float(os.environ.get('BENCH_IDLE', '20'))
# Seconds a state is left to settle before its rest is measured: what a page does once when new
# code starts to run (the browser compiling the hot parts of its wasm and its scripts again,
# more optimised; its first full garbage collections) is over by then.
SETTLE = float(os.environ.get('BENCH_SETTLE', '30'))
FLOOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'floor.html')
OVERFLOOR = 1.25  # the game at rest against the floor
LOADS = 5
SAME = '啊'
TICKS = os.sysconf('SC_CLK_TCK')
SCHEDSTAT = os.path.exists('/proc/self/task/%d/schedstat' % os.getpid())

# Every canvas update and every key or text event, stamped on the page's clock.
HOOKS = """
window.velmorinBench = { puts: [], events: [], kind: 'keydown' };
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (...a) {
  put.apply(this, a); velmorinBench.puts.push(performance.now()); };
for (const kind of ['keydown', 'input'])
  document.addEventListener(kind, () => { if (kind === velmorinBench.kind)
    velmorinBench.events.push(performance.now()); }, true);
"""

failed = False


def check(name, value, aim, unit):
    global failed
    verdict = '' if aim is None else 'ok' if value <= aim else f'OVER (aim {aim})'
    failed |= aim is not None and value > aim
    print(f'  {name:<40} {value:10.2f} {unit:<3} {verdict}', flush=True)


def transfer(site, build):
    return gzipped(site, [f'{build}.html', f'{build}.js', f'{build}.wasm', f'{build}.data', 'texts.js', 'folder.js', 'page.js',
                          'page.css'])


def gzipped(site, files):
    total = 0
    for name in files:
        with open(os.path.join(site, name), 'rb') as f:
            total += len(gzip.compress(f.read(), 9))
    return total / 1024


def family(root):
    """A process and all its descendants."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open(f'/proc/{entry}/stat') as f:
                    fields = f.read().rsplit(')', 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                continue
    processes, todo = [root], [root]
    while todo:
        for pid in children.get(todo.pop(), []):
            processes.append(pid)
            todo.append(pid)
    return processes


def threadseconds(pid, tid):
    """The CPU time of one thread, in seconds: the scheduler's nanoseconds where the system
    counts them, else its user and system clock ticks."""
    if SCHEDSTAT:
        with open(f'/proc/{pid}/task/{tid}/schedstat') as f:
            return int(f.read().split()[0]) / 1e9
    with open(f'/proc/{pid}/task/{tid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def threadtimes(root):
    """The CPU time of each thread of a process and all its descendants, in seconds; without the
    scheduler's nanoseconds, each process's clock ticks instead, whose rounding at each reading
    is ten milliseconds (a process's, not each of its threads')."""
    times = {}
    for pid in family(root):
        try:
            if SCHEDSTAT:
                for tid in os.listdir(f'/proc/{pid}/task'):
                    times[int(tid)] = threadseconds(pid, tid)
            else:
                with open(f'/proc/{pid}/stat') as f:
                    fields = f.read().rsplit(')', 1)[1].split()
                times[pid] = (int(fields[11]) + int(fields[12])) / TICKS
        except OSError:
            continue  # ended meanwhile
    return times


def used(before, after):
    """Seconds of CPU between two readings: a thread started meanwhile counts whole, one ended
    meanwhile not at all (at rest the browser's threads live on)."""
    return sum(t - before.get(tid, 0) for tid, t in after.items())


def restcpu(game, floor):
    """The CPU of the game's browser and of the floor's, % of a core, over the same seconds,
    once the state has settled."""
    time.sleep(SETTLE)
    browsers = (game, floor)
    c0, t0 = [threadtimes(b.process.pid) for b in browsers], time.time()
    time.sleep(IDLE)
    c1, t1 = [threadtimes(b.process.pid) for b in browsers], time.time()
    return [100 * used(a, b) / (t1 - t0) for a, b in zip(c0, c1)]


def restfigures(title, game, floor):
    ingame, atfloor = restcpu(game, floor)
    check(f'CPU {title}, % of a core', ingame, None, '%')
    check('  the floor meanwhile, % of a core', atfloor, None, '%')
    check('  the game against the floor', ingame / max(atfloor, 0.01), OVERFLOOR, 'x')


def openfloor(page, site):
    page.call('Page.navigate', url=site.url + 'floor.html')
    page.wait('window.velmorinFloorTicks > 0', what='the floor page')


def goto(page, state):
    """From the name entry to the menu (a name, Enter) or a running test (测试, Enter on the
    list's first text)."""
    if state == 'name':
        return
    page.type('ab')
    page.key('Enter', 'Enter', 13)
    time.sleep(0.5)
    if state == 'test':
        for _ in range(2):
            page.key('Enter', 'Enter', 13)
            time.sleep(0.5)


def latencies(page, kind, send):
    """Milliseconds from each event of a kind to the last canvas update of the burst that
    follows it."""
    page.evaluate(f'velmorinBench.puts = []; velmorinBench.events = []; velmorinBench.kind = {kind!r}')
    for i in range(KEYS):
        send(i)
        time.sleep(0.04)
    time.sleep(0.3)
    events = page.evaluate('velmorinBench.events')
    puts = page.evaluate('velmorinBench.puts')
    result = []
    for i, t in enumerate(events):
        end = events[i + 1] if i + 1 < len(events) else float('inf')
        after = [p for p in puts if t <= p < end]
        if not after:
            continue
        burst = [p for p in after if p - after[0] < 5]
        result.append(burst[-1] - t)
    return sorted(result)


def keyfigures(title, page, kind, send):
    shown = latencies(page, kind, send)
    print(f'  keys shown: {len(shown)} of {KEYS}')
    if len(shown) < KEYS:
        global failed
        failed = True
    if shown:
        check(f'{title}: key to canvas, median', statistics.median(shown), 2, 'ms')
        check(f'{title}: key to canvas, 99th pct', shown[min(len(shown) - 1, (99 * len(shown) + 99) // 100 - 1)], 5, 'ms')


def letters(page):
    return lambda i: page.key('Backspace', 'Backspace', 8) if i % 2 else page.type('a')


def bench(site, build):
    print(f'velmorin-{build}', flush=True)
    check('transfer, gzipped', transfer(site.folder, build), 500 if build == 'hz' else None, 'KB')
    check('the history when opened, gzipped', gzipped(site.folder, ['history.js', 'historylib.js', 'historylib.wasm']), None, 'KB')
    with cdp.Browser() as browser, cdp.Browser() as floorbrowser:
        floor = floorbrowser.page()
        floor.call('Page.addScriptToEvaluateOnNewDocument', source=HOOKS)
        openfloor(floor, site)
        page = browser.page()
        page.call('Page.addScriptToEvaluateOnNewDocument', source=HOOKS)
        url = site.url + build + '.html'
        firsts = []
        for load in range(LOADS + 1):  # the first load fills the cache and installs the service worker
            page.open(url)
            firsts.append(page.evaluate('velmorinFirstFrame'))
            if not load:
                page.wait("navigator.serviceWorker.ready.then(r => r.active.state === 'activated')", what='the service worker')
        check('load to first frame, from cache', statistics.median(firsts[1:]), 100, 'ms')

        time.sleep(1)
        restfigures('at the name entry', browser, floorbrowser)
        keyfigures('name entry', page, 'keydown', letters(page))

        goto(page, 'menu')
        time.sleep(1)
        restfigures('in the menu', browser, floorbrowser)

        for _ in range(2):
            page.key('Enter', 'Enter', 13)
            time.sleep(0.5)
        time.sleep(1)
        restfigures('in a running test', browser, floorbrowser)
        keyfigures('running test', page, 'input', lambda i: page.call('Input.insertText', text=SAME))


def main():
    cdp.exitonsignal()  # ended from outside, it still closes its browser
    site = cdp.Site(sys.argv[1], {'/floor.html': FLOOR})
    site.folder = sys.argv[1]
    try:
        for build in sys.argv[2:] or ['hz', 'uc']:
            bench(site, build)
    finally:
        site.close()
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
