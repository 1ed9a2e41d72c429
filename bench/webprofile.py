#!/usr/bin/env python3
"""Where a page at rest spends its time, in headless Chromium: the CPU of each of the browser's
processes, the functions with the most self time in the page's CPU profile, and per second the
trace's tasks, timer fires, animation frames, paints, composites and canvas calls.

    webprofile.py SITE_FOLDER [hz|uc|floor] [name|menu|test]   (environment: BENCH_IDLE)
"""
import collections
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import cdp  # noqa: E402
import web  # noqa: E402

SECONDS = float(os.environ.get('BENCH_IDLE', '10'))
CATEGORIES = ['devtools.timeline', 'toplevel', 'v8', 'blink', 'cc', 'gpu', 'viz', 'disabled-by-default-devtools.timeline']
# The trace's events that tell what woke and what was drawn.
WATCHED = ['ThreadControllerImpl::RunTask', 'TimerInstall', 'TimerFire', 'FunctionCall',
           'FireAnimationFrame', 'RequestAnimationFrame', 'UpdateLayoutTree', 'Layout', 'PrePaint',
           'Paint', 'PaintImage', 'CompositeLayers', 'Commit', 'RasterTask', 'ImageDecodeTask',
           'Display::DrawAndSwap', 'Graphics.Pipeline', 'BeginFrame', 'IssueBeginFrame',
           'Scheduler::BeginFrame', 'ProxyMain::BeginMainFrame', 'v8.run', 'V8.GCScavenger',
           'MinorGC', 'MajorGC', 'V8.GC_MC_BACKGROUND_MARKING', 'EventDispatch', 'HitTest']


def processes(root):
    """Each thread of the browser's processes, named by its process's --type ('browser' for
    the first) and its own name, with its CPU seconds."""
    found = {}
    for pid in web.family(root):
        try:
            with open(f'/proc/{pid}/cmdline') as f:
                args = f.read().replace('\0', ' ').split()
            threads = os.listdir(f'/proc/{pid}/task')
        except OSError:
            continue
        kind = next((a[7:] for a in args if a.startswith('--type=')), 'browser')
        for tid in threads:
            try:
                with open(f'/proc/{pid}/task/{tid}/comm') as f:
                    name = f.read().strip()
                found[int(tid)] = (f'{kind} {pid}: {name}', web.threadseconds(pid, tid))
            except OSError:
                continue
    return found


def cpu(browser):
    before, t0 = processes(browser.process.pid), time.time()
    time.sleep(SECONDS)
    after, t1 = processes(browser.process.pid), time.time()
    print(f'CPU over {t1 - t0:.1f} s, % of a core, of the threads that used any')
    total = 0
    for tid, (name, seconds) in sorted(after.items()):
        used = 100 * (seconds - before.get(tid, (name, 0))[1]) / (t1 - t0)
        total += used
        if used > 0:
            print(f'  {name:<50} {used:6.2f}')
    print(f'  {"all":<50} {total:6.2f}')


def profile(page):
    page.call('Profiler.enable')
    page.call('Profiler.setSamplingInterval', interval=200)
    page.call('Profiler.start')
    time.sleep(SECONDS)
    nodes = page.call('Profiler.stop')['profile']
    page.call('Profiler.disable')
    byid = {n['id']: n for n in nodes['nodes']}
    spent = collections.Counter()
    for sample, delta in zip(nodes['samples'], nodes['timeDeltas']):
        frame = byid[sample]['callFrame']
        where = os.path.basename(frame['url']) or '-'
        spent[f"{frame['functionName'] or '(anonymous)'} {where}:{frame['lineNumber'] + 1}"] += delta
    busy = sum(t for name, t in spent.items() if not name.startswith('(idle)') and not name.startswith('(program)'))
    print(f'the page\'s JavaScript and wasm: {busy / 1000 / SECONDS:.2f} ms a second busy; the most self time, ms a second:')
    for name, t in spent.most_common(25):
        print(f'  {t / 1000 / SECONDS:8.3f}  {name}')


def calls(page):
    """How often each of the page's JavaScript functions ran: the calls between it and wasm."""
    page.call('Profiler.enable')
    page.call('Profiler.startPreciseCoverage', callCount=True, detailed=False)
    page.call('Profiler.takePreciseCoverage')
    time.sleep(SECONDS)
    taken = page.call('Profiler.takePreciseCoverage')['result']
    page.call('Profiler.stopPreciseCoverage')
    page.call('Profiler.disable')
    counts = collections.Counter()
    for script in taken:
        for function in script['functions']:
            if function['ranges'][0]['count']:
                counts[f"{function['functionName'] or '(anonymous)'} {os.path.basename(script['url'])}"] += function['ranges'][0]['count']
    print('JavaScript calls a second, the most called:')
    for name, n in counts.most_common(15):
        print(f'  {n / SECONDS:8.1f}  {name}')


def trace(page):
    page.call('Tracing.start', categories=','.join(CATEGORIES), transferMode='ReportEvents')
    time.sleep(SECONDS)
    page.events.clear()
    page.socket.send(json.dumps({'id': 0, 'method': 'Tracing.end', 'params': {}}))
    events = []
    while True:
        message = json.loads(page.socket.recv())
        if message.get('method') == 'Tracing.dataCollected':
            events += message['params']['value']
        elif message.get('method') == 'Tracing.tracingComplete':
            break
    threads = {}
    for e in events:
        if e.get('name') == 'thread_name':
            threads[(e['pid'], e['tid'])] = e['args']['name']
    counts, spent = collections.Counter(), collections.Counter()
    for e in events:
        if e.get('ph') in ('X', 'B', 'I', 'i', 'n') and e.get('name') in WATCHED:
            key = (e['name'], threads.get((e['pid'], e['tid']), str(e['tid'])))
            counts[key] += 1
            spent[key] += e.get('dur', 0)
    print('trace, per second: events, and ms spent in them')
    for (name, thread), n in sorted(counts.items(), key=lambda item: -item[1]):
        print(f'  {n / SECONDS:8.1f}  {spent[(name, thread)] / 1000 / SECONDS:7.2f} ms  {name}  [{thread}]')
    # Whatever else took time on the page's main thread, nested in the above or not.
    others, seen = collections.Counter(), collections.Counter()
    for e in events:
        thread = threads.get((e.get('pid'), e.get('tid')), '')
        if e.get('ph') == 'X' and thread == 'CrRendererMain' and e['name'] not in WATCHED:
            others[e['name']] += e.get('dur', 0)
            seen[e['name']] += 1
    print('the main thread\'s other events with the most time, per second:')
    for name, t in others.most_common(20):
        print(f'  {seen[name] / SECONDS:8.1f}  {t / 1000 / SECONDS:7.2f} ms  {name}')


def main():
    cdp.exitonsignal()  # ended from outside, it still closes its browser
    site = cdp.Site(sys.argv[1], {'/floor.html': web.FLOOR})
    build = sys.argv[2] if len(sys.argv) > 2 else 'hz'
    state = sys.argv[3] if len(sys.argv) > 3 else 'name'
    browser = cdp.Browser()
    try:
        page = browser.page()
        page.call('Page.addScriptToEvaluateOnNewDocument', source=web.HOOKS)
        if build == 'floor':
            web.openfloor(page, site)
        else:
            page.open(site.url + build + '.html')
            web.goto(page, state)
        time.sleep(1)
        puts = page.evaluate('velmorinBench.puts.length')
        cpu(browser)
        puts = page.evaluate('velmorinBench.puts.length') - puts
        print(f'putImageData: {puts / SECONDS:.1f} a second')
        profile(page)
        calls(page)
        trace(page)
    finally:
        browser.close()
        site.close()


if __name__ == '__main__':
    main()
