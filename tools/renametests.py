#!/usr/bin/env python3
"""One-off: renames the test cases to Suite.WhatHappens, words in UpperCamelCase.

    renametests.py ROOT   rewrites the TEST, TEST_F and TEST_P lines under ROOT/tests

Suites: by the table below (fixture classes renamed with them). Names: those run together in
lower case by the table, the others by their first letter. Running it again changes nothing.
"""
import os
import re
import sys

SUITES = {
    'chinese': 'ChineseSystem', 'clock': 'DosClock', 'console': 'Console',
    'dosfiles': 'DosFiles', 'dosfind': 'DosFind', 'dosruntime': 'DosRuntime',
    'faults': 'DiskFaults', 'graphics': 'Graphics', 'headless': 'Headless', 'timer': 'Timer',
    'safepoint': 'SafePoint', 'keyboard': 'Keyboard', 'mouse': 'Mouse', 'powered': 'Vga',
    'desktop': 'Desktop', 'layout': 'Layout', 'quitfixture': 'QuitDialogInARun',
    'runfixture': 'PracticeRun', 'selectfixture': 'SelectDialogOfTwoFiles',
    'typingfixture': 'TypingLine',
}
# Fixture classes whose name is the suite's (the empty DosFiles on dosfiles goes); powered is
# the base of other fixtures, vga_test.cpp names it Vga.
CLASSES = {old: new for old, new in SUITES.items()
           if old not in ('dosruntime', 'safepoint', 'layout', 'powered')}

NAMES = {
    'afteraquietspellthefirstframeafterakeyshowsitswholeeffect':
        'AfterAQuietSpellTheFirstFrameAfterAKeyShowsItsWholeEffect',
    'akeystimeistakentothefirstframethatshowsallitdrew':
        'AKeysTimeIsTakenToTheFirstFrameThatShowsAllItDrew',
    'altentertogglesfullscreenandtypesnothing': 'AltEnterTogglesFullScreenAndTypesNothing',
    'aquietprogramletsthehostsleepbetweenticks': 'AQuietProgramLetsTheHostSleepBetweenTicks',
    'averyshortclickisseendownbyapollandthenup': 'AVeryShortClickIsSeenDownByAPollAndThenUp',
    'awindoweventstormlosesnokeysandnevergetsinthewayoftheprogram':
        'AWindowEventStormLosesNoKeysAndNeverGetsInTheWayOfTheProgram',
    'bothwordsofachinesecharacterwaittogether': 'BothWordsOfAChineseCharacterWaitTogether',
    'changesfarapartarepaintedasbandsoftheirown': 'ChangesFarApartArePaintedAsBandsOfTheirOwn',
    'closingthewindowendstheprogramasanormalend': 'ClosingTheWindowEndsTheProgramAsANormalEnd',
    'keyeventsandtextreachtheprogramasbioswords': 'KeyEventsAndTextReachTheProgramAsBiosWords',
    'nomouseispresentwhensdlhasnone': 'NoMouseIsPresentWhenSdlHasNone',
    'textbeforethegraphicsmodegoestotheterminalasitis':
        'TextBeforeTheGraphicsModeGoesToTheTerminalAsItIs',
    'themouseismappedthroughascaledletterboxedwindow':
        'TheMouseIsMappedThroughAScaledLetterboxedWindow',
    'thepointerisdrawnovertheshownpicturewhilethedrivershowsit':
        'ThePointerIsDrawnOverTheShownPictureWhileTheDriverShowsIt',
    'thewindowopensandcloseswiththegraphicsmode': 'TheWindowOpensAndClosesWithTheGraphicsMode',
    'thewindowshowsthescreenthroughpaletteanddacatitsscale':
        'TheWindowShowsTheScreenThroughPaletteAndDacAtItsScale',
    'withnodisplaythehostsaysitinonelineandendswithastatusofitsown':
        'WithNoDisplayTheHostSaysItInOneLineAndEndsWithAStatusOfItsOwn',
    'anewwindowtakesthelargestwholescalethatfitsthedisplay':
        'ANewWindowTakesTheLargestWholeScaleThatFitsTheDisplay',
    'thepicturefitsatawholescaleandiscentred': 'ThePictureFitsAtAWholeScaleAndIsCentred',
    'windowpointsmaptoscreenpixelsandholdtotheedges':
        'WindowPointsMapToScreenPixelsAndHoldToTheEdges',
    'ReleasingAPressOn确定ElsewhereLeavesTheDialogOpenOnTheButton':
        'ReleasingAPressOnConfirmElsewhereLeavesTheDialogOpenOnTheButton',
}

TEST = re.compile(r'^(\s*(?:TEST|TEST_F|TEST_P)\(\s*)(\w+)(\s*,\s*)([^\s,)]+)(\s*\))')


def newname(name):
    if name in NAMES:
        return NAMES[name]
    return name[0].upper() + name[1:]


def rewrite(text, name):
    def test(m):
        return m.group(1) + SUITES.get(m.group(2), m.group(2)) + m.group(3) + newname(m.group(4)) + m.group(5)
    text = '\n'.join(TEST.sub(test, line) for line in text.split('\n'))
    for old, new in CLASSES.items():
        text = re.sub(rf'^((?:struct|class)\s+){old}\b', rf'\g<1>{new}', text, flags=re.M)
        text = re.sub(rf'(:\s*(?:public\s+)?){old}\s*\{{', rf'\g<1>{new} {{', text)
    text = text.replace('struct DosFiles : DosFiles {};\n\n', '')
    if name == 'vga_test.cpp':
        text = text.replace('using coretest::powered;', 'using Vga = coretest::powered;')
    return text


def main(root):
    for folder, _, files in os.walk(os.path.join(root, 'tests')):
        for f in sorted(files):
            if f.endswith(('.cpp', '.h')):
                path = os.path.join(folder, f)
                with open(path, encoding='utf-8') as file:
                    old = file.read()
                new = rewrite(old, f)
                if new != old:
                    with open(path, 'w', encoding='utf-8') as file:
                        file.write(new)
                    print('renamed in', os.path.relpath(path, root))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else '.')
