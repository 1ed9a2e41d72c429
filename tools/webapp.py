#!/usr/bin/env python3
"""The browser build as an installable app: its icons, scaled from the desktop icon, and its
service worker, which gets the list of the site's files with their SHA-256 and a version made
from them all, so that a changed site gives a changed worker.

    webapp.py icons ICON SITE        velmorin-192.png, velmorin-512.png, velmorin-maskable.png
    webapp.py worker TEMPLATE SITE   SITE/sw.js from TEMPLATE, over every other file of SITE
"""
import hashlib
import json
import os
import sys

WORKER = 'sw.js'


def icons(icon, site):
    from PIL import Image
    logo = Image.open(icon).convert('RGB')
    for size in (192, 512):
        logo.resize((size, size), Image.NEAREST).save(os.path.join(site, f'velmorin-{size}.png'))
    # Maskable: the logo at half the size on its own blue, inside the circle no mask cuts.
    blue = max(logo.getcolors())[1]
    maskable = Image.new('RGB', (512, 512), blue)
    maskable.paste(logo.resize((256, 256), Image.NEAREST), (128, 128))
    maskable.save(os.path.join(site, 'velmorin-maskable.png'))


def sha256(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def worker(template, site):
    files = {}
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, site).replace(os.sep, '/')
            if relative != WORKER:
                files[relative] = sha256(path)
    files = dict(sorted(files.items()))
    with open(template) as f:
        text = f.read()
    # The worker's own text counts too: a changed worker is a new version.
    version = hashlib.sha256((text + json.dumps(files)).encode()).hexdigest()[:16]
    text = text.replace('@VERSION@', version).replace('@FILES@', json.dumps(files, indent=1))
    with open(os.path.join(site, WORKER), 'w') as f:
        f.write(text)
    return version


if __name__ == '__main__':
    commands = {'icons': icons, 'worker': worker}
    if len(sys.argv) != 4 or sys.argv[1] not in commands:
        sys.exit(__doc__.split('\n\n')[1])
    commands[sys.argv[1]](sys.argv[2], sys.argv[3])
