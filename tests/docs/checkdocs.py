#!/usr/bin/env python3
"""The documents: the two guides have the same sections in the same order (the table below
pairs their headings), each names the other at its top, every relative link of the README and
of docs/ leads to a file that is there and, with an anchor, to one of its headings, and every
** of bold opens and closes where it is meant to, beside Chinese punctuation too.
usage: checkdocs.py SOURCE_DIR | --selftest"""
import os
import re
import sys
import unicodedata
from pathlib import Path

# Each section of the English guide and its Chinese one, in order, with its level.
SECTIONS = [
    (2, "Starting the game", "安装和启动"),
    (3, "Building and starting", "编译并启动"),
    (3, "The Debian package", "Debian 软件包"),
    (3, "The two builds", "两个版本"),
    (3, "Does it work here?", "检查能否运行"),
    (3, "The play folder", "游戏文件夹"),
    (2, "How to play", "怎么玩"),
    (3, "Your name", "输入姓名"),
    (3, "The main menu", "主菜单"),
    (3, "Choosing a text", "选文章"),
    (3, "Typing", "打字"),
    (2, "The built-in input method", "内置输入法"),
    (2, "A desktop input method: fcitx5 or IBus", "桌面输入法：fcitx5 或 IBus"),
    (2, "Your own texts", "自己的文章"),
    (2, "Your history and its figures", "历史成绩和击键数据"),
    (3, "The figures of a run", "测试中的击键、码长、回改"),
    (3, "The history file", "历史记录文件"),
    (3, "velmorin history", "velmorin history"),
    (2, "The records", "龙虎榜"),
    (2, "The browser build", "浏览器版"),
    (2, "Messages and exit statuses", "提示信息和退出状态"),
]
GUIDES = ("docs/guide.md", "docs/guide.zh_CN.md")


def headings(text):
    """(level, title) of each heading outside code blocks, the title line's first included."""
    found, fenced = [], False
    for line in text.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and (m := re.match(r"(#{1,6}) (.+)", line)):
            found.append((len(m.group(1)), m.group(2).strip()))
    return found


def slug(title):
    """The anchor a Markdown renderer (GitHub's) gives a heading."""
    kept = "".join(c for c in title.lower()
                   if c in " -_" or unicodedata.category(c)[0] in "LNM")
    return kept.replace(" ", "-")


def anchors(text):
    seen, result = {}, set()
    for _, title in headings(text):
        base = slug(title)
        n = seen.get(base, 0)
        seen[base] = n + 1
        result.add(base if n == 0 else f"{base}-{n}")
    return result


def sectionfaults(english, chinese):
    faults = []
    for name, text, column in (("docs/guide.md", english, 1), ("docs/guide.zh_CN.md", chinese, 2)):
        got = [h for h in headings(text) if h[0] > 1]
        want = [(row[0], row[column]) for row in SECTIONS]
        for i in range(max(len(got), len(want))):
            g = got[i] if i < len(got) else None
            w = want[i] if i < len(want) else None
            if g != w:
                faults.append(f"{name}: section {i + 1} is {g}, not {w}")
                break
    return faults


def linkfaults(files):
    """files: {path: text}; every relative link in them leads to one of them or a file on disk."""
    faults = []
    for path, text in files.items():
        body = re.sub(r"```.*?```", "", text, flags=re.S)
        for target in re.findall(r"\]\(([^)\s]+)\)", body):
            if re.match(r"[a-z]+:", target):
                continue
            file, _, anchor = target.partition("#")
            where = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
            there = files.get(where)
            if there is None and (ROOT / where).is_file() and where.endswith(".md"):
                there = (ROOT / where).read_text(encoding="utf-8")
            if there is None and not (ROOT / where).exists():
                faults.append(f"{path}: the link {target} leads to no file")
            elif anchor and (there is None or anchor not in anchors(there)):
                faults.append(f"{path}: the link {target} leads to no heading")
    return faults


def punctuation(c):
    return c == "" or c.isspace() or unicodedata.category(c)[0] in "PS"


def emphasisfaults(path, text):
    """Each ** that a line pairs must open and close as CommonMark's flanking rules have it: a
    closing ** after a full-width colon and before a letter (**名字：**正文) closes nothing."""
    faults, fenced = [], False
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("```"):
            fenced = not fenced
        if fenced:
            continue
        line = re.sub(r"`[^`]+`", "`C`", line)
        runs = [m.start() for m in re.finditer(r"(?<!\*)\*\*(?!\*)", line)]
        for i, at in enumerate(runs):
            before = line[at - 1] if at else ""
            after = line[at + 2] if at + 2 < len(line) else ""
            if i % 2 == 0:
                ok = after and not after.isspace() and (not punctuation(after) or punctuation(before))
            else:
                ok = before and not before.isspace() and (not punctuation(before) or punctuation(after))
            if not ok:
                faults.append(f"{path}: line {number}: the ** at column {at + 1} does not "
                              f"{'open' if i % 2 == 0 else 'close'}")
    return faults


def topfaults(english, chinese):
    faults = []
    for name, text, other in (("docs/guide.md", english, "guide.zh_CN.md"),
                              ("docs/guide.zh_CN.md", chinese, "guide.md")):
        if f"]({other})" not in "\n".join(text.splitlines()[:4]):
            faults.append(f"{name}: no link to {other} at its top")
    return faults


def check(files):
    english, chinese = (files.get(g, "") for g in GUIDES)
    emphasis = [f for path, text in files.items() for f in emphasisfaults(path, text)]
    return sectionfaults(english, chinese) + topfaults(english, chinese) + linkfaults(files) + emphasis


def guidesof(rows):
    """Two guides made from rows of SECTIONS, each naming the other at its top."""
    english = "# Guide\n\n[中文](guide.zh_CN.md)\n\n" + "".join(f"{'#' * r[0]} {r[1]}\n\ntext\n\n" for r in rows)
    chinese = "# 说明\n\n[English](guide.md)\n\n" + "".join(f"{'#' * r[0]} {r[2]}\n\n正文\n\n" for r in rows)
    return {GUIDES[0]: english, GUIDES[1]: chinese, "README.md": "[guide](docs/guide.md)\n"}


def selftest():
    good = guidesof(SECTIONS)
    cases = [("whole", good, None)]
    swapped = dict(good, **{GUIDES[1]: guidesof(SECTIONS[1:2] + SECTIONS[:1] + SECTIONS[2:])[GUIDES[1]]})
    cases.append(("two Chinese sections swapped", swapped, "docs/guide.zh_CN.md: section 1"))
    short = dict(good, **{GUIDES[0]: guidesof(SECTIONS[:-1])[GUIDES[0]]})
    cases.append(("the last English section missing", short, f"section {len(SECTIONS)} is None"))
    level = dict(good, **{GUIDES[0]: good[GUIDES[0]].replace("### Typing", "## Typing")})
    cases.append(("a section at another level", level, "docs/guide.md: section 11"))
    fenced = dict(good, **{GUIDES[1]: good[GUIDES[1]] + "```sh\n# 注释\n```\n"})
    cases.append(("a comment in a code block", fenced, None))
    notop = dict(good, **{GUIDES[1]: good[GUIDES[1]].replace("[English](guide.md)", "English")})
    cases.append(("no link at the top", notop, "no link to guide.md"))
    anchor = dict(good, **{"README.md": "[play](docs/guide.md#the-two-builds)\n"})
    cases.append(("a link to an English heading there", anchor, None))
    chineseanchor = dict(good, **{GUIDES[1]: good[GUIDES[1]] + "[见](#桌面输入法fcitx5-或-ibus)\n"})
    cases.append(("a link to a Chinese heading with a colon", chineseanchor, None))
    badanchor = dict(good, **{"README.md": "[play](docs/guide.md#the-two-commands)\n"})
    cases.append(("a link to a heading that is gone", badanchor, "leads to no heading"))
    badfile = dict(good, **{"README.md": "[dev](docs/nothing.md)\n"})
    cases.append(("a link to no file", badfile, "leads to no file"))
    colon = dict(good, **{GUIDES[1]: good[GUIDES[1]] + "- **编码：**UTF-8\n"})
    cases.append(("bold that a full-width colon keeps open", colon, "line"))
    keys = dict(good, **{GUIDES[1]: good[GUIDES[1]] + "- **编码**：UTF-8，**-** 和 **=**（或 **`PgUp`**）\n"})
    cases.append(("bold beside full-width marks and code", keys, None))
    failed = 0
    for name, files, want in cases:
        faults = check(files)
        ok = not faults if want is None else any(want in f for f in faults)
        if not ok:
            print(f"selftest '{name}': {faults or 'no fault found'}", file=sys.stderr)
            failed += 1
    print(f"checkdocs selftest: {len(cases) - failed} of {len(cases)} cases as they should be")
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--selftest"]:
        ROOT = Path("/nonexistent")
        sys.exit(selftest())
    ROOT = Path(sys.argv[1])
    docs = ["README.md"] + sorted(str(p.relative_to(ROOT)) for p in (ROOT / "docs").glob("*.md"))
    faults = check({d: (ROOT / d).read_text(encoding="utf-8") for d in docs})
    for fault in faults:
        print(fault, file=sys.stderr)
    print(f"checkdocs: {len(docs)} documents, {len(faults)} faults")
    sys.exit(1 if faults else 0)
