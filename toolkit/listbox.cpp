// The list box with its scroll bar: drawing, moving the selection, mouse and keys.
#include "toolkit/toolkit.h"

// State shared by all the routines here. last is the index of the last item, not a count; top is
// the item on the first row.
listboxrecord listbox = {};
// Item and time of the last finished click, kept between calls so that listclick can recognise a
// double click.
int16_t clickindex = 0;
int32_t clicktime = 0;

const uint8_t arrowcells[32] = {
    0x08, 0x1C, 0x3E, 0x7F, 0x1C, 0x1C, 0x1C, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // up
    0x1C, 0x1C, 0x1C, 0x7F, 0x3E, 0x1C, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // down
};

namespace {
listboxrecord& lb = listbox;

// True when there are more items than rows: with 8 rows, last = 7 still fits and last = 8 scrolls.
bool scrollable() { return lb.last >= lb.rows; }
int16_t visiblecount() { return lb.rows < lb.last + 1 ? lb.rows : int16_t(lb.last + 1); }
int16_t scrollx() { return int16_t(lb.x + lb.width - 16); }

// In 16-bit steps, left to right: a percentage first, then that share of the travel.
int16_t thumby() {
    // One item or none leaves nothing to divide by; the thumb rests below the up arrow.
    if (lb.last <= 0) return int16_t(lb.y + 17);
    const int16_t percent = int16_t(int16_t(lb.selected * 100) / lb.last);
    // The 50 pixels are what the arrows and the thumb itself take up. With height 150, last 20 and
    // selected 10, percent is 50 and the thumb stands 50 pixels below its top position. The steps
    // fit 16 bits up to selected 327 and height 377.
    const int16_t travel = int16_t(percent * (lb.height - 50));
    return int16_t(travel / 100 + lb.y + 17);
}

// Pixels of thumb travel for one item: 5 for height 150 and last 20. It is 0 once last exceeds the
// travel.
int16_t dragstep() { return lb.last <= 0 ? int16_t(0) : int16_t((lb.height - 50) / lb.last); }

// An item cut to whole characters that fit its row, from x + 5 to the selection bar's right
// edge at x + width - 21: a name from the directory search can be longer than DOS's 8.3, and
// drawn whole it would run over the scroll bar and out of the dialog, which never restores it.
void drawitem(int16_t r, uint8_t colour, const char* item) {
    const int room = lb.width - 26;
    char cut[81];
    const auto* p = reinterpret_cast<const uint8_t*>(item);
    int n = 0;
    while (p[n]) {
        const int bytes = (p[n] & 0x80) && (p[n + 1] & 0x80) ? 2 : 1;  // as drawtext pairs them
        // Tested before copying, so a pair is kept whole or left out. The second limit leaves room
        // for the terminator in cut.
        if (8 * (n + bytes) > room || n + bytes > 80) break;
        for (int k = 0; k < bytes; ++k, ++n) cut[n] = char(p[n]);
    }
    cut[n] = 0;
    drawtext(int16_t(lb.x + 5), r, colour, cut);
}
}  // namespace

// Styles below 5 look raised, the others pressed in. The box is 17 pixels each way, edges
// included.
void drawscrollbox(int16_t x, int16_t y, int16_t style) {
    mousehide();
    setcolor(BLACK);
    rectangle(x, y, x + 16, y + 16);
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(x + 1, y + 1, x + 15, y + 15);
    if (style < 5) {
        setcolor(WHITE);
        line(x + 1, y + 1, x + 14, y + 1);
        line(x + 1, y + 2, x + 1, y + 14);
        setcolor(DARKGRAY);
        line(x + 14, y + 2, x + 14, y + 15);
        line(x + 15, y + 1, x + 15, y + 15);
        line(x + 2, y + 14, x + 13, y + 14);
        line(x + 1, y + 15, x + 13, y + 15);
    } else {
        setcolor(DARKGRAY);
        line(x + 1, y + 1, x + 15, y + 1);
        line(x + 1, y + 2, x + 1, y + 15);
    }
    mouseshow();
}

// Odd styles point up, even ones down: 1 and 2 are normal, 3 and 4 greyed, 5 and 6 pressed with
// the arrow moved by one pixel. drawscrollbox hides the pointer again, which is harmless because
// the mouse driver counts hides and shows.
void drawarrow(int16_t x, int16_t y, int16_t style) {
    mousehide();
    drawscrollbox(x, y, style);
    const bool up = style % 2 == 1;
    const uint8_t* cell = up ? arrowcells : arrowcells + 16;
    if (style >= 5)
        drawcell(int16_t(x + 5), int16_t(y + 5), BLACK, cell);
    else
        drawcell(int16_t(x + 4), int16_t(y + 4), style >= 3 ? DARKGRAY : BLACK, cell);
    mouseshow();
}

// Draws an empty list, so drawlistitems has to follow. noredraw at 1 suppresses both until
// listmove clears it.
void drawlistframe() {
    if (lb.noredraw == 1) return;
    const int16_t s = scrollx();
    const bool disabled = !scrollable();
    mousehide();
    setfillstyle(SOLID_FILL, WHITE);
    bar(lb.x + 1, lb.y + 1, lb.x + lb.width - 17, lb.y + lb.height - 1);
    setcolor(BLACK);
    rectangle(lb.x, lb.y, lb.x + lb.width, lb.y + lb.height);
    drawarrow(s, lb.y, disabled ? 3 : 1);
    drawarrow(s, int16_t(lb.y + lb.height - 16), disabled ? 4 : 2);
    setcolor(BLACK);
    line(s, lb.y + 16, s, lb.y + lb.height);
    setfillstyle(SOLID_FILL, disabled ? WHITE : LIGHTGRAY);
    bar(s + 1, lb.y + 17, lb.x + lb.width - 1, lb.y + lb.height - 17);
    mouseshow();
}

// Doesn't erase the rows first: after a change the caller must have wiped the old text or
// selection bar.
void drawlistitems() {
    if (lb.noredraw == 1) return;
    mousehide();
    const int16_t count = visiblecount();
    for (int16_t i = 0; i < count; ++i) {
        const int index = lb.top + i;
        if (index < 0 || index > lb.last) break;  // a list set up inconsistently is never overrun
        const int16_t r = int16_t(lb.y + 2 + 18 * i);
        if (index == lb.selected) {
            setfillstyle(SOLID_FILL, BLUE);
            bar(lb.x + 5, r, lb.x + lb.width - 21, r + 16);
            focusoutline(int16_t(lb.x + 4), int16_t(r - 1), int16_t(lb.x + lb.width - 20),
                         int16_t(r + 17), BLACK);
            drawitem(r, WHITE, lb.items[index]);
        } else {
            drawitem(r, BLACK, lb.items[index]);
        }
    }
    // The thumb follows the selection, not the top row, so the whole trough is cleared and redrawn
    // each time.
    if (scrollable()) {
        setfillstyle(SOLID_FILL, LIGHTGRAY);
        bar(lb.x + lb.width - 15, lb.y + 17, lb.x + lb.width - 1, lb.y + lb.height - 17);
        drawscrollbox(scrollx(), thumby(), 1);
    }
    mouseshow();
}

// Moves the selection, clamped to the list, and scrolls just far enough to show it. With 8 rows,
// top 0 and selected 7, a delta of 1 selects item 8 and makes top 1. Callers can pass a huge delta
// to reach an end.
void listmove(int16_t delta) {
    const int16_t oldtop = lb.top, oldselected = lb.selected;
    int selected = lb.selected + delta;
    if (selected < 0) selected = 0;
    if (selected > lb.last) selected = lb.last;
    lb.selected = int16_t(selected);
    if (lb.selected < lb.top) lb.top = lb.selected;
    if (lb.top + lb.rows <= lb.selected) lb.top = int16_t(lb.selected - lb.rows + 1);
    lb.noredraw = 0;
    // Nothing changed, so nothing is drawn; a key or button held at the end of the list causes no
    // flicker.
    if (lb.top == oldtop && lb.selected == oldselected) return;
    mousehide();
    setfillstyle(SOLID_FILL, WHITE);
    // Scrolling changes every row, so all are wiped. Otherwise only the old selection is,
    // including its outline, which reaches one pixel beyond the bar.
    if (lb.top != oldtop) {
        bar(lb.x + 1, lb.y + 1, lb.x + lb.width - 17, lb.y + lb.height - 2);
    } else if (oldselected >= lb.top) {
        const int b = lb.y + 1 + 18 * (oldselected - lb.top);
        bar(lb.x + 4, b, lb.x + lb.width - 20, b + 18);
    }
    drawlistitems();
    mouseshow();
}

actioncode listoutside() {
    pollmouse();
    if (mousestate.buttons != 1) return ACT_NONE;
    const int mx = mousestate.x, my = mousestate.y;
    if (mx < lb.x || mx > lb.x + lb.width || my < lb.y || my > lb.y + lb.height)
        return ACT_OUTSIDE;
    return ACT_NONE;
}

// Handles a press on the scroll bar until the button is released, then returns ACT_LISTBAR. It
// does nothing if all items fit.
actioncode listscroll() {
    if (lb.rows > lb.last) return ACT_NONE;
    pollmouse();
    const int mx = mousestate.x, my = mousestate.y;
    if (mousestate.buttons != 1 || mx < lb.x + lb.width - 15 || mx > lb.x + lb.width + 1 ||
        my < lb.y || my > lb.y + lb.height)
        return ACT_NONE;

    enum { DRAG, UPARROW, DOWNARROW, PAGE } mode = DRAG;
    const int16_t s = scrollx();
    int16_t thumb = thumby();
    if (my < lb.y + 16) {
        drawarrow(s, lb.y, 5);
        mode = UPARROW;
    }
    if (my > lb.y + lb.height - 16) {
        drawarrow(s, int16_t(lb.y + lb.height - 16), 6);
        mode = DOWNARROW;
    }
    if (mode == DRAG) {
        // Both tests use the thumb's place before any move, so one press pages only once. PAGE
        // then just waits for the release. A page is one item less than the rows shown.
        if (my < thumb) {
            listmove(int16_t(1 - lb.rows));
            mode = PAGE;
        }
        if (my > thumb + 16) {
            listmove(int16_t(lb.rows - 1));
            mode = PAGE;
        }
    }
    const int16_t step = dragstep();

    uint32_t delay = 50;  // centiseconds before the arrow repeats, then every clock advance
    int16_t lasty = 0;
    while (mousestate.buttons == 1) {
        pollmouse();
        if (mode == DRAG) {
            // Acts only when the pointer has moved, and by at most one item a pass. Since the
            // thumb is placed from the selection, it moves in item steps rather than following the
            // pointer exactly.
            if (mousestate.y == lasty) continue;
            thumb = thumby();
            drawscrollbox(s, thumb, 1);
            pollmouse();
            if (mousestate.y - thumb > step) listmove(1);
            if (thumb - mousestate.y > step) listmove(-1);
            lasty = mousestate.y;
        } else if (mode == UPARROW || mode == DOWNARROW) {
            centiclock();
            const int32_t start = centitime;
            // Moves before waiting, so even the shortest click moves one item.
            listmove(mode == UPARROW ? -1 : 1);
            do {
                centiclock();
                pollmouse();
            } while (uint32_t(centitime - start) < delay && mousestate.buttons == 1);
            delay = 1;
        }
    }
    if (mode == UPARROW) drawarrow(s, lb.y, 1);
    if (mode == DOWNARROW) drawarrow(s, int16_t(lb.y + lb.height - 16), 2);
    return ACT_LISTBAR;
}

// The selection follows the pointer while the button is held, and scrolls when it is dragged above
// or below the box. A second click on the same item gives ACT_OK, a single one ACT_PICK.
actioncode listclick() {
    pollmouse();
    const int x = lb.x, y = lb.y, w = lb.width, h = lb.height;
    if (mousestate.buttons != 1 || mousestate.x < x + 1 || mousestate.x > x + w - 17 ||
        mousestate.y < y + 1 || mousestate.y > y + h - 1)
        return ACT_NONE;
    int hit = -1;
    while (mousestate.buttons == 1) {
        pollmouse();
        const int my = mousestate.y;
        if (my < y - 1) {
            listmove(-1);
        } else if (my > y + h - 1) {
            listmove(1);
        } else {
            hit = -1;  // the pixel line between two rows belongs to neither
            const int16_t count = visiblecount();
            for (int i = 0; i < count; ++i) {
                if (y + 1 + 18 * i < my && my < y + 19 + 18 * i) {
                    // The delta is relative to the selection: with top 5 and selected 9, a press
                    // on the third row gives 5 + 2 - 9 = -2 and selects item 7.
                    listmove(int16_t(lb.top + i - lb.selected));
                    hit = i;
                    break;
                }
            }
        }
    }
    if (hit < 0) return ACT_NONE;
    const int16_t index = int16_t(lb.top + hit);
    // Timed at the release, so a double click means two releases on one item less than 0.6 seconds
    // apart.
    centiclock();
    const actioncode result =
        index == clickindex && uint32_t(centitime - clicktime) < 60 ? ACT_OK : ACT_PICK;
    clickindex = index;
    clicktime = centitime;
    return result;
}

actioncode runlist() {
    drawlistframe();
    drawlistitems();
    actioncode result = ACT_NONE;
    while (result <= 0) {
        // The mouse handlers go first, and a positive code from any of them ends the loop before a
        // key is taken.
        if ((result = listclick()) > 0) break;
        if ((result = listscroll()) > 0) break;
        if ((result = listoutside()) > 0) break;
        pollkey();
        if ((result = keyaction()) > 0) break;
        // The default for keys that move the selection; Enter and unknown keys replace it below.
        result = ACT_LISTKEY;
        switch (keyscan()) {  // by scan code alone, whatever the NumLock state
        case 0x1C: result = ACT_OK; break;
        // Relies on listmove's clamping: 1000 reaches the first or last item from anywhere in a
        // list of up to 1001.
        case 0x47: listmove(-1000); break;
        case 0x48:
        case 0x4B: listmove(-1); break;
        case 0x49: listmove(int16_t(1 - lb.rows)); break;
        case 0x4D:
        case 0x50: listmove(1); break;
        case 0x4F: listmove(1000); break;
        case 0x51: listmove(int16_t(lb.rows - 1)); break;
        default: result = ACT_NONE; break;
        }
    }
    if (result == ACT_NEXT || result == ACT_PREV) {
        // The focus leaves by the keyboard: take the dotted outline off the blue bar.
        const int16_t b = int16_t(lb.y + 1 + 18 * (lb.selected - lb.top));
        mousehide();
        focusoutline(int16_t(lb.x + 4), b, int16_t(lb.x + lb.width - 20), int16_t(b + 18), WHITE);
        mouseshow();
    }
    return result;
}
