#!/usr/bin/env python3
"""Every test case named Suite.WhatHappens, words in UpperCamelCase, as each suite lists them.

    checknames.py SUITE...    runs each suite with --gtest_list_tests, names each broken name
    checknames.py --selftest  checks that names broken each way are caught and good ones pass

A parameterised case may carry an instantiation before its suite (Instance/Suite.Case) and a
value after it (Suite.Case/Value): each part follows the same rule, or is a number gtest gave
after a "/".
"""
import re
import subprocess
import sys

WORDS = re.compile(r'[A-Z][A-Za-z0-9]*')
NUMBER = re.compile(r'[0-9]+')


def listed(text):
    """The full names from --gtest_list_tests: suites flush left, cases indented under them."""
    suite, names = None, []
    for line in text.splitlines():
        if not line.strip() or line.startswith('Running main()'):
            continue
        word = line.split()[0]
        if line[0] != ' ':
            suite = word.rstrip('.')
        elif suite is not None:
            names.append(suite + '.' + word)
    return names


def problem(full):
    """Why a full name breaks the rule, or None."""
    suitepart, dot, casepart = full.partition('.')
    if not dot or not casepart:
        return 'no "." between suite and case'
    reasons = []
    for kind, parts in (('suite', suitepart.split('/')), ('case', casepart.split('/'))):
        for i, part in enumerate(parts):
            if WORDS.fullmatch(part) or (i > 0 and NUMBER.fullmatch(part)):
                continue
            reasons.append(f'the {kind} part "{part}" is not UpperCamelCase')
    return '; '.join(reasons) or None


def check(suites):
    broken = []
    for suite in suites:
        run = subprocess.run([suite, '--gtest_list_tests'], capture_output=True, text=True)
        if run.returncode != 0:
            broken.append(f'{suite}: --gtest_list_tests failed: {run.stderr.strip()}')
            continue
        names = listed(run.stdout)
        if not names:
            broken.append(f'{suite}: lists no tests')
        for full in names:
            if (why := problem(full)):
                broken.append(f'{suite}: {full}: {why}')
    return broken


def selftest():
    good = ['Keyboard.FullRingDropsKeys', 'Texts/Convert.MakesTheText/Utf16Big',
            'Vga.WriteMode2', 'Data/ShippedText.IsGb2312/3', 'Typed/0.Works']
    bad = {'keyboard.FullRingDropsKeys': 'suite part "keyboard"',
           'Faults.aFailedRead': 'case part "aFailedRead"',
           'Desktop.nomouseispresent': 'case part "nomouseispresent"',
           'Select.OnOk_Elsewhere': 'case part "OnOk_Elsewhere"',
           'texts/Convert.Makes/Utf8': 'suite part "texts"',
           'Convert.Makes/utf8': 'case part "utf8"',
           'Select.On确定': 'case part "On确定"',
           '7.Case': 'suite part "7"', 'Suite.': 'no "."'}
    failures = [f'{name} was refused: {problem(name)}' for name in good if problem(name)]
    for name, part in bad.items():
        why = problem(name)
        if not why or part not in why:
            failures.append(f'{name} should be refused naming {part}, got: {why}')
    listing = 'Running main() from gtest_main.cc\nDosFind.\n  EmptyFindsNothing\n' \
              'Texts/Convert.\n  Makes/Utf8  # GetParam() = 8-byte object <...>\n'
    if listed(listing) != ['DosFind.EmptyFindsNothing', 'Texts/Convert.Makes/Utf8']:
        failures.append(f'the listing was read as {listed(listing)}')
    return failures


def main(args):
    if args == ['--selftest']:
        failures = selftest()
    elif args:
        failures = check(args)
        if failures:
            failures.append('Name each test Suite.WhatHappens, words in UpperCamelCase.')
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for line in failures:
        print(line, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
