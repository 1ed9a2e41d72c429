// A small routine for the virtual PC that polls as the program's loops do.
#pragma once

// Opens the graphics mode and shows the pointer, then polls without pause: blinks a caret
// from the DOS time of day, reads the mouse, and echoes every key with its own text writer
// (BIOS font for single bytes, the Chinese system's glyphs for GB2312 pairs). Enter starts a
// new line, Backspace steps back, Esc ends it.
void poller();
