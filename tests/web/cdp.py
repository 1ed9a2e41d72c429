"""A small DevTools-protocol client for the browser tests: a static server for the site, Debian's
chromium-headless-shell on a fresh profile, a page to drive, and the canvas read back; and what
of them outlived their end."""
import atexit
import base64
import functools
import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

# Everything this process started: each browser's session (its first process leads one, and all
# it starts stay in it) with its profile, and each server's port; and the browsers not closed
# yet. A parent that runs this process finds its browsers in the file VELMORIN_BROWSERLOG
# names, a line each.
browsers = []
ports = []
unclosed = []
PROFILE = 'velmorin-chromium-'


def exitonsignal():
    """SIGTERM and SIGINT end this process as a failure does, through its finally blocks, and
    at its exit every browser is closed, also one whose closing the signal broke off; once one
    signal has come, the next waits for that."""
    def ended(*_):
        for number in (signal.SIGTERM, signal.SIGINT):
            signal.signal(number, signal.SIG_IGN)
        sys.exit(1)
    for number in (signal.SIGTERM, signal.SIGINT):
        signal.signal(number, ended)
    atexit.register(lambda: [browser.close() for browser in list(unclosed)])


def living(sessions, profiles):
    """The processes still running (a zombie has ended) in one of these sessions or with one of
    these profiles on their command line: pid and command line each."""
    found = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/stat') as f:
                state, _, _, session = f.read().rsplit(')', 1)[1].split()[:4]
            with open(f'/proc/{entry}/cmdline', 'rb') as f:
                command = f.read().replace(b'\0', b' ').decode(errors='replace').strip()
        except OSError:
            continue  # ended meanwhile
        if state != 'Z' and (int(session) in sessions or any(p in command for p in profiles)):
            found.append((int(entry), command))
    return found


def leftovers(started, servers=()):
    """What outlived its end of these browsers (session, profile) and servers (ports): a line
    each for a living process, a profile folder still there, a port still listening."""
    left = [f'process {pid}: {command[:120]}'
            for pid, command in living({session for session, _ in started}, [profile for _, profile in started])]
    left += [f'profile {profile}' for _, profile in started if os.path.exists(profile)]
    for port in servers:
        with socket.socket() as probe:
            if probe.connect_ex(('127.0.0.1', port)) == 0:
                left.append(f'server on port {port}')
    return left


class Site:
    """The site folder on a plain static server, on a free port of 127.0.0.1 or the one given
    (the same origin again for a site started anew); `extra` maps further addresses (such as
    '/floor.html') to files outside it."""

    def __init__(self, folder, extra=None, port=0):
        handler = functools.partial(Quiet, directory=folder, extra=extra or {})
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        ports.append(self.server.server_address[1])
        self.url = f'http://127.0.0.1:{self.server.server_address[1]}/'

    def close(self):
        """The server stopped: its port refuses what comes after."""
        self.server.shutdown()
        self.server.server_close()


class Quiet(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, extra, **kwargs):
        self.extra = extra
        super().__init__(*args, **kwargs)

    def translate_path(self, path):
        return self.extra.get(path.split('?', 1)[0]) or super().translate_path(path)

    def log_message(self, *args):
        pass


class Browser:
    """A browser ended with close() or at the end of a `with`: its processes end and its profile
    goes, also on Ctrl-C and SIGTERM in a process that called exitonsignal()."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix=PROFILE)
        self.process = None
        try:
            self.process = subprocess.Popen(
                ['chromium-headless-shell', '--remote-debugging-port=0', f'--user-data-dir={self.profile}',
                 '--no-sandbox', '--no-first-run', '--disable-gpu', 'about:blank'],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            browsers.append((self.process.pid, self.profile))
            unclosed.append(self)
            if os.environ.get('VELMORIN_BROWSERLOG'):
                with open(os.environ['VELMORIN_BROWSERLOG'], 'a') as log:
                    log.write(f'{self.process.pid} {self.profile}\n')
            port_file = os.path.join(self.profile, 'DevToolsActivePort')
            for _ in range(200):
                if os.path.exists(port_file) and open(port_file).read().count('\n') >= 1:
                    break
                time.sleep(0.05)
            self.port = int(open(port_file).read().split('\n')[0])
        except BaseException:  # a signal's exit too
            self.close()
            raise

    def page(self):
        request = urllib.request.Request(f'http://127.0.0.1:{self.port}/json/new?about:blank', method='PUT')
        target = json.load(urllib.request.urlopen(request))
        return Page(target['webSocketDebuggerUrl'], f'http://127.0.0.1:{self.port}/json/close/{target["id"]}')

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.process is None:
            shutil.rmtree(self.profile, ignore_errors=True)
            return
        # Its own process group: the renderers and helpers it started end with it.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        # The others end a moment later; the profile goes once none of them can write to it.
        for _ in range(200):
            try:
                os.killpg(self.process.pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.02)
        shutil.rmtree(self.profile, ignore_errors=True)
        if self in unclosed:
            unclosed.remove(self)


class Page:
    def __init__(self, url, closer):
        self.closer = closer  # the browser's address that closes the tab
        self.socket = websocket.create_connection(url, timeout=30, suppress_origin=True)
        self.next = 0
        self.events = []
        self.call('Page.enable')
        self.call('Runtime.enable')
        self.languages('en-US,en')

    def languages(self, tags):
        """The browser's languages as the page reads them (navigator.languages), e.g. 'zh-CN,zh'."""
        agent = self.call('Browser.getVersion')['userAgent']
        self.call('Network.setUserAgentOverride', userAgent=agent, acceptLanguage=tags)

    def call(self, method, **params):
        self.next += 1
        ident = self.next
        self.socket.send(json.dumps({'id': ident, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get('id') == ident:
                if 'error' in message:
                    raise RuntimeError(f'{method}: {message["error"]}')
                return message.get('result', {})
            self.events.append(message)

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=True)
        if 'exceptionDetails' in result:
            raise RuntimeError(f'{expression}: {result["exceptionDetails"]}')
        return result['result'].get('value')

    def wait(self, expression, timeout=20, what=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.02)
        raise AssertionError(f'timed out waiting for {what or expression}')

    def open(self, url, before=None):
        if before:
            self.call('Page.addScriptToEvaluateOnNewDocument', source=before)
        self.call('Page.navigate', url=url)
        self.wait('window.Module && Module.velmorinFrames > 0', what='the first frame')

    def key(self, code, key, keycode, modifiers=0):
        """A key the game takes by itself (Enter, Esc, Tab, arrows): down and up."""
        for kind in ('rawKeyDown', 'keyUp'):
            self.call('Input.dispatchKeyEvent', type=kind, code=code, key=key,
                      windowsVirtualKeyCode=keycode, modifiers=modifiers)

    def type(self, text):
        """Letters typed one key at a time, each its key down, its text and its key up."""
        for c in text:
            code = 'Key' + c.upper() if c.isalpha() else ('Space' if c == ' ' else 'Digit' + c)
            vk = ord(c.upper()) if c != ' ' else 32
            self.call('Input.dispatchKeyEvent', type='keyDown', code=code, key=c, text=c,
                      windowsVirtualKeyCode=vk)
            self.call('Input.dispatchKeyEvent', type='keyUp', code=code, key=c, windowsVirtualKeyCode=vk)

    def ime(self, composing, committed):
        """An input method's composition shown, then its text committed."""
        self.call('Input.imeSetComposition', text=composing, selectionStart=len(composing),
                  selectionEnd=len(composing))
        self.call('Input.insertText', text=committed)

    def pixels(self):
        """The canvas's 640 x 480 pixels as rows of (r, g, b)."""
        data = self.evaluate(
            "(() => { const c = document.getElementById('screen');"
            " const d = c.getContext('2d').getImageData(0, 0, 640, 480).data;"
            " let s = ''; for (let i = 0; i < d.length; i += 4)"
            " s += String.fromCharCode(d[i], d[i + 1], d[i + 2]); return btoa(s); })()")
        raw = base64.b64decode(data)
        return [[tuple(raw[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3]) for x in range(640)] for y in range(480)]

    def close(self):
        """The tab closed, so that its game stops and its storage and locks are let go."""
        self.socket.close()
        try:
            urllib.request.urlopen(self.closer, timeout=5).read()
        except OSError:
            pass  # the browser is gone already
