// The screen toolkit: input, focus and clock services, text drawing, the side panel's text,
// buttons, frames, pictures, the dialog frame, the list box and the caret.
#pragma once
#include <cstdint>

#include "platform/platform.h"

// ---- input, focus and clock ----------------------------------------------------------------
using actioncode = int8_t;
enum : actioncode {
    ACT_NONE = 0, ACT_NEXT = 1, ACT_PREV = 2, ACT_ESCAPE = 8, ACT_LISTKEY = 10,
    ACT_LISTBAR = 20, ACT_OUTSIDE = 22, ACT_PICK = 30, ACT_HOVER = 33, ACT_OK = 100
};
enum : uint8_t { SCR_MAIN = 0, SCR_SELECT = 1, SCR_QUIT = 2, SCR_EXIT = 3, SCR_INFO = 4 };

struct mouserecord {
    uint8_t present;
    uint16_t buttons;
    int16_t x;
    int16_t y;
};
struct hotregion {
    int16_t x1, y1, x2, y2;
};
struct hotscreen {
    uint8_t count;
    uint8_t first;
};

extern mouserecord mousestate;
extern uint16_t keystate;          // scan code high, character low; 0 when no key was waiting
extern int32_t centitime;          // hundredths of a second since midnight
extern uint8_t screenid;
extern int8_t focusindex;
extern const hotscreen hotscreens[5];
extern const hotregion hotregions[11];

inline uint8_t keyascii() { return uint8_t(keystate & 0xFF); }
inline uint8_t keyscan() { return uint8_t(keystate >> 8); }

void mouseinit();
void mouseshow();
void mousehide();
void pollmouse();
void pollkey();
actioncode keyaction();
actioncode hoverfocus();
void centiclock();

// ---- text ------------------------------------------------------------------------------------
struct glyphrecord {
    uint8_t bytes[32];  // 16 rows of two bytes, left half first, bit 7 leftmost
};
extern uint16_t romfontsegment;    // far address of the BIOS 8 x 16 font
extern uint16_t romfontoffset;
void findromfont();                // asks the video BIOS for it (both builds' fontsetup)

#ifdef VELMORIN_HZ
extern dosfile* hzkfile;
bool fontsetup(const char* fontfile);
#else
bool fontsetup();
#endif
glyphrecord fetchglyph(uint8_t first, uint8_t second);  // the build's glyph source
void drawtext(int16_t x, int16_t y, uint8_t colour, const char* text);
void drawcell(int16_t x, int16_t y, uint8_t colour, const uint8_t* cell);
void drawhanzi(int16_t x, int16_t y, uint8_t colour, const char* pair);
// Clears the side panel's strip x 536 to 614, rows y to y + 16, and centres the text in it;
// leaves the fill style solid LIGHTGRAY.
void paneltext(int16_t y, const char* text, uint8_t colour);

// ---- buttons, frames, pictures ---------------------------------------------------------------------
enum : uint8_t { LOOK_PLAIN = 0, LOOK_FOCUSED = 1, LOOK_PRESSED = 2 };
struct button {
    int16_t x, y, width, height;
    const char* caption;
    int8_t result;
};

void drawbutton(button& b, uint8_t look);
int trackbutton(button& b);  // 0, 99 (released outside) or 100 (released inside)
actioncode runbutton(button& b);
int mouseinside(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void bevel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int sunken);
void thickbevel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int n, int sunken);
void etchedframe(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void focusoutline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void loadpicture(const char* name, int16_t x, int16_t y);

// The modal dialog frame. frameopen saves the box and draws the grey face with its two
// raised bevels (hidepointer false: the caller has hidden the pointer already, as the
// quit dialog has); out of memory ends the program with status 3.
void* frameopen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool hidepointer = true);
// Runs widget `focusindex` with run() until ACT_OK or ACT_ESCAPE; ACT_NEXT and ACT_PREV move
// the focus with wrap-around over `widgets`; any other code above 0 goes to other().
// With more than one widget the focus starts at 0; with one it is left as it is, run() gets
// index 0 and every result but ACT_OK and ACT_ESCAPE runs the button again.
actioncode focusloop(uint8_t screen, int8_t widgets, actioncode (*run)(int8_t index),
                     void (*other)(actioncode code) = nullptr);
// Puts the box back and frees it; then screenid = SCR_MAIN and focusindex = menufocus.
// menufocus < 0 (the quit dialog): the pointer stays hidden and screen and focus are kept.
void frameclose(int16_t x1, int16_t y1, void* saveunder, int8_t menufocus);
// The end of the program from inside a dialog: timer vector back, graphics closed, status.
[[noreturn]] void fatalexit(int status);
// The vector the test clock's handler replaced, which fatalexit puts back; nullptr while the
// handler is not installed.
extern isrfunc oldtickvector;

// ---- list box ----------------------------------------------------------------------------------------
struct listboxrecord {
    int16_t x, y, width, height;
    int16_t rows, last, top, selected;
    uint8_t noredraw;
    char** items;
};
extern listboxrecord listbox;
extern int16_t clickindex;
extern int32_t clicktime;
extern const uint8_t arrowcells[32];  // up arrow cell, then down arrow cell

void drawscrollbox(int16_t x, int16_t y, int16_t style);
void drawarrow(int16_t x, int16_t y, int16_t style);
void drawlistframe();
void drawlistitems();
void listmove(int16_t delta);
actioncode listoutside();
actioncode listscroll();
actioncode listclick();
actioncode runlist();

// ---- caret -------------------------------------------------------------------------------------------
extern uint16_t lastblink;
void caretblink(int16_t x, int16_t y);
void careterase(int16_t x, int16_t y);

// Start values of this subsystem's globals, as when the program is loaded (tests run the
// program many times in one process).
void resettoolkit();
