#!/usr/bin/env python3
"""The layers, held at every #include: each source file belongs to a layer by its path, and
may include only its own layer's files and those of the layers its entry in ALLOWED names.
The program's files may include only standard C++ headers that do not reach the host.

    checklayers.py ROOT        checks every .cpp and .h under ROOT, names each crossing
    checklayers.py --selftest  checks that a small tree with one crossing of each kind fails
"""
import os
import re
import sys
import tempfile

# The layer of a file is that of the longest path below that it starts with.
LAYERS = {
    'platform/': 'platform',
    'codec/': 'codec',            # UTF-8 and GB2312, shared by the PC and the hosts
    'pc/pc.h': 'pc-face',         # what hosts and tests may call
    'pc/devices.h': 'pc-devices',  # the devices' services and power-on
    'pc/widen.h': 'pc-widen',     # one glyph rule, shared with the font tool
    'pc/': 'pc',
    'toolkit/': 'toolkit',
    'records/': 'records',
    'typing/': 'typing',
    'dialogs/': 'dialogs',
    'shell/entry.h': 'entry',     # all that hosts see of the program
    'shell/': 'shell',
    'host/core/': 'hostcore',
    'host/ime/': 'ime',           # the built-in input method, behind its one interface
    'host/headless/': 'headless',
    'host/sdl/main.cpp': 'desktop',
    'host/sdl/': 'sdl',
    'host/web/main.cpp': 'browser',  # the browser's programs: the page's functions
    'host/web/history.cpp': 'webhistory',  # the page's history, a module of its own
    'host/web/': 'web',
    'bench/poller.': 'poller',
    'bench/saves.': 'savebench',  # a records save timed on the headless host
    'bench/': 'bench',
    'textimport/gb18030table.cpp': 'tools',  # its tables' generator, run at build time
    'textimport/': 'textimport',
    'i18n/': 'i18n',  # the programs' message catalog, the desktop's and the browser's  # players' own texts made into practice texts
    'tools/screenshots.cpp': 'scenes',
    'tools/bzip2file.': 'bzip2file',  # libbz2 for the build's tools and their tests
    'tools/': 'tools',
    'tests/support/png.': 'png',      # PNG files, for the tests and the scenes
    'tests/support/': 'testsupport',
    'tests/pc/': 'pctests',
    'tests/program/': 'programtests',
    'tests/fuzz/': 'fuzz',
    'tests/sdl/': 'sdltests',
    'tests/tools/': 'tooltests',
    'tests/core/': 'coretests',
    'tests/web/': 'webtests',
    'tests/ime/': 'imetests',
    'tests/textimport/': 'textimporttests',
}
# Made by the build, in its include folder.
GENERATED = {name: 'generated' for name in
             ['gbtable.inc', 'gbdecode.inc', 'gb18030two.inc', 'gb18030four.inc']}

PROGRAM = ['toolkit', 'records', 'typing', 'dialogs', 'shell']
ALLOWED = {
    'platform': [],
    'codec': ['generated'],
    'pc-face': ['platform'],
    'pc-devices': ['pc-face'],
    'pc-widen': [],
    'pc': ['pc-devices', 'pc-face', 'pc-widen', 'platform', 'codec'],
    'toolkit': ['platform', 'generated'],
    'records': ['toolkit', 'platform'],
    'typing': ['records', 'toolkit', 'platform'],
    'dialogs': ['typing', 'records', 'toolkit', 'platform'],
    'shell': ['entry', 'dialogs', 'typing', 'records', 'toolkit', 'platform'],
    'entry': [],
    'hostcore': ['codec', 'pc-face', 'platform'],
    'ime': ['hostcore', 'codec', 'i18n'],
    'headless': ['ime', 'hostcore', 'codec', 'pc-face'],
    'sdl': ['ime', 'hostcore', 'codec', 'pc-face', 'i18n'],
    'i18n': [],
    'desktop': ['sdl', 'entry', 'i18n'],
    'web': ['hostcore', 'codec', 'pc-face', 'i18n'],
    'browser': ['web', 'hostcore', 'textimport', 'pc-face', 'entry', 'i18n'],
    'webhistory': ['textimport', 'codec', 'i18n'],
    'poller': ['platform'],
    'bench': ['poller', 'sdl', 'entry'],
    'savebench': ['headless', 'pc-face', 'platform', 'records'],
    'textimport': ['codec', 'generated', 'i18n'],
    'tools': ['pc-widen', 'codec', 'bzip2file'],
    'bzip2file': [],
    'scenes': ['png', 'headless', 'pc-face', 'platform', *PROGRAM],
    'png': [],
    'testsupport': ['png', 'headless', 'pc-face', 'platform'],
    # The devices' own tests look inside them, but not at what only the machine calls.
    'pctests': ['testsupport', 'png', 'headless', 'pc', 'pc-face', 'platform'],
    'programtests': ['testsupport', 'png', 'headless', 'pc-face', 'platform', 'entry', *PROGRAM],
    'fuzz': ['headless', 'pc-face', 'platform', 'entry', *PROGRAM],
    'sdltests': ['sdl', 'hostcore', 'testsupport', 'png', 'headless', 'pc-face', 'platform'],
    'tooltests': ['testsupport', 'png', 'pc-face', 'platform'],
    'coretests': ['hostcore', 'codec'],
    'webtests': ['web', 'hostcore', 'testsupport', 'headless', 'pc-face', 'platform'],
    'imetests': ['ime', 'bzip2file'],
    'textimporttests': ['textimport', 'codec', 'png'],
}

# What the program's own files may include of the system: the C++ library's computing parts,
# nothing that reaches files, time, threads or the host.
PROGRAM_SYSTEM = {
    'algorithm', 'array', 'bit', 'cassert', 'cctype', 'climits', 'cstdarg', 'cstddef',
    'cstdint', 'cstdio', 'cstring', 'initializer_list', 'iterator', 'limits', 'type_traits',
    'utility',
}

SKIPPED = {'.git', 'build', 'data', 'docs', 'corpus'}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layerof(path):
    best = None
    for prefix, layer in LAYERS.items():
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, layer)
    return best[1] if best else None


def resolve(root, source, name):
    """The included file's path below root, or a generated file's name; None if not found."""
    for base in (os.path.dirname(source), '', 'tests'):
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith('..') and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return name if name in GENERATED else None


def sources(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED and not d.startswith('build'))
        for f in sorted(files):
            if f.endswith(('.cpp', '.h')):
                yield os.path.relpath(os.path.join(folder, f), root)


def acyclic():
    """The layers' order itself: no layer may reach itself through ALLOWED."""
    problems, state = [], {}

    def visit(layer, trail):
        if state.get(layer) == 'done':
            return
        if state.get(layer) == 'open':
            problems.append('the allowed edges run in a circle: ' + ' -> '.join(trail + [layer]))
            return
        state[layer] = 'open'
        for below in ALLOWED.get(layer, []):
            visit(below, trail + [layer])
        state[layer] = 'done'

    for layer in ALLOWED:
        visit(layer, [])
    return problems


def check(root):
    problems = acyclic()
    for source in sources(root):
        layer = layerof(source)
        if layer is None:
            problems.append(f'{source}: in no layer (give its folder one in LAYERS)')
            continue
        with open(os.path.join(root, source), encoding='utf-8') as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, name = match.groups()
                where = f'{source}:{number}: {layer}'
                if kind == '<':
                    if layer in PROGRAM + ['platform'] and name not in PROGRAM_SYSTEM:
                        problems.append(f'{where} includes <{name}>, which the program may not')
                    continue
                target = resolve(root, source, name)
                if target is None:
                    problems.append(f'{where} includes "{name}", which is no file of the tree')
                    continue
                other = GENERATED.get(target) or layerof(target)
                if other != layer and other not in ALLOWED[layer]:
                    problems.append(f'{where} includes "{name}" of layer {other}')
    return problems


def selftest():
    """A tree with one crossing of each kind, and one that is allowed, must give exactly these."""
    files = {
        'platform/platform.h': '#include <cstdint>\n',
        'pc/pc.h': '#include "platform/platform.h"\n',
        'pc/devices.h': '#include "pc/pc.h"\n',
        'pc/vga.cpp': '#include "pc/devices.h"\n#include "shell/shell.h"\n',
        'toolkit/frame.cpp': '#include "toolkit/toolkit.h"\n#include "typing/typing.h"\n',
        'toolkit/toolkit.h': '#include "platform/platform.h"\n#include <fstream>\n',
        'typing/typing.h': '#include "records/records.h"\n',
        'records/records.h': '#include "../typing/typing.h"\n',
        'shell/shell.h': '#include "shell/entry.h"\n',
        'shell/entry.h': '',
        'host/sdl/picture.cpp': '#include "pc/pc.h"\n#include "pc/vga.h"\n',
        'host/sdl/main.cpp': '#include "shell/entry.h"\n#include "shell/shell.h"\n',
        'tests/pc/vga_test.cpp': '#include "pc/devices.h"\n#include "pc/vga.h"\n',
        'tests/program/x_test.cpp': '#include "missing.h"\n',
        'elsewhere/x.cpp': '',
        'pc/vga.h': '',
    }
    expected = [
        'elsewhere/x.cpp: in no layer',
        'host/sdl/main.cpp:2: desktop includes "shell/shell.h" of layer shell',
        'host/sdl/picture.cpp:2: sdl includes "pc/vga.h" of layer pc',
        'pc/vga.cpp:2: pc includes "shell/shell.h" of layer shell',
        'records/records.h:1: records includes "../typing/typing.h" of layer typing',
        'tests/pc/vga_test.cpp:1: pctests includes "pc/devices.h" of layer pc-devices',
        'tests/program/x_test.cpp:1: programtests includes "missing.h", which is no file',
        'toolkit/frame.cpp:2: toolkit includes "typing/typing.h" of layer typing',
        'toolkit/toolkit.h:2: toolkit includes <fstream>, which the program may not',
        'the allowed edges run in a circle',
    ]
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
                f.write(text)
        found = sorted(check(root))
        ALLOWED['records'].append('typing')  # an edge back up the program
        found += [p for p in acyclic() if 'circle' in p]
        ALLOWED['records'].remove('typing')
    missed = [e for e in expected if not any(p.startswith(e) for p in found)]
    extra = [p for p in found if not any(p.startswith(e) for e in expected)]
    for e in missed:
        print('not caught:', e)
    for p in extra:
        print('caught but allowed:', p)
    return not missed and not extra


def main():
    if sys.argv[1:] == ['--selftest']:
        return 0 if selftest() else 1
    if len(sys.argv) != 2:
        print(__doc__.strip())
        return 2
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f'{len(problems)} problem(s) with the layers; see LAYERS and ALLOWED in {sys.argv[0]}')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
