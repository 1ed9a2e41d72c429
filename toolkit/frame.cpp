// Frames and pictures: bevels, the etched groove, the dotted focus outline, picture files,
// and the modal dialog frame that saves, faces, runs and restores a dialog's box.
#include "toolkit/toolkit.h"

isrfunc oldtickvector = nullptr;

void bevel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int sunken) {
    setcolor(sunken ? BLACK : WHITE);
    rectangle(x1, y1, x2, y2);
    setcolor(sunken ? WHITE : BLACK);
    line(x1, y2, x2, y2);
    line(x2, y1, x2, y2);
}

void thickbevel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int n, int sunken) {
    const int light = sunken ? DARKGRAY : WHITE;
    const int dark = sunken ? WHITE : DARKGRAY;
    setcolor(light);
    for (int i = 0; i < n; ++i) {
        line(x1, y1 + i, x2 - 1 - i, y1 + i);
        line(x1 + i, y1 + n, x1 + i, y2 - i);
    }
    setcolor(dark);
    for (int i = 0; i < n; ++i) {
        line(x2 - i, y1 + i, x2 - i, y2);
        line(x1 + i + 1, y2 - i, x2 - n, y2 - i);
    }
}

void etchedframe(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    setcolor(BLACK);
    line(x1, y1, x2, y1);
    line(x1, y1, x1, y2);
    line(x2 - 1, y1, x2 - 1, y2 - 1);
    line(x1, y2 - 1, x2 - 1, y2 - 1);
    setcolor(WHITE);
    line(x1 + 1, y1 + 1, x2 - 2, y1 + 1);
    line(x1 + 1, y1 + 1, x1 + 1, y2 - 2);
    line(x1, y2, x2, y2);
    line(x2, y1, x2, y2);
}

void focusoutline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    setlinestyle(USERBIT_LINE, 0xAAAA, NORM_WIDTH);
    setcolor(colour);
    rectangle(x1, y1, x2, y2);
    setlinestyle(SOLID_LINE, 1, NORM_WIDTH);
}

namespace {
// An image block is drawn only when the rows its header announces are all in the buffer.
bool pictureholds(const uint8_t* block, uint32_t size) {
    if (size < 4) return false;
    const uint32_t width = uint32_t(block[0] | block[1] << 8) + 1;
    const uint32_t height = uint32_t(block[2] | block[3] << 8) + 1;
    return 4 + height * 4 * ((width + 7) / 8) <= size;
}
}  // namespace

void loadpicture(const char* name, int16_t x, int16_t y) {
    dosfile* f = dosopen(name, "rb");
    if (!f) return;
    dosseek(f, 0, DOS_SEEK_END);
    const long size = dostell(f);
    dosseek(f, 0, DOS_SEEK_SET);
    if (size < 4 || size >= 0x10000) {  // one buffer of a 16-bit size holds a picture
        dosclose(f);
        return;
    }
    auto* buffer = static_cast<uint8_t*>(dosalloc(uint32_t(size)));
    if (!buffer) {
        dosclose(f);
        return;
    }
    const size_t got = dosread(buffer, 1, size_t(size), f);
    if (got == size_t(size) && pictureholds(buffer, uint32_t(got))) {
        mousehide();
        putimage(x, y, buffer, COPY_PUT);
        mouseshow();
    }
    dosclose(f);
    dosfree(buffer);
}

void* frameopen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool hidepointer) {
    void* saveunder = dosalloc(imagesize(x1, y1, x2, y2));
    if (!saveunder) fatalexit(3);
    if (hidepointer) mousehide();
    getimage(x1, y1, x2, y2, saveunder);
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(x1 + 2, y1 + 2, x2 - 2, y2 - 2);
    bevel(int16_t(x1 + 1), int16_t(y1 + 1), int16_t(x2 - 1), int16_t(y2 - 1), 0);
    bevel(x1, y1, x2, y2, 0);
    return saveunder;
}

actioncode focusloop(uint8_t screen, int8_t widgets, actioncode (*run)(int8_t index),
                     void (*other)(actioncode code)) {
    screenid = screen;
    if (widgets > 1) focusindex = 0;
    for (;;) {
        // A lone button keeps whatever focus index the screen had: it is the only widget.
        const actioncode r = run(widgets > 1 ? focusindex : 0);
        switch (r) {
        case ACT_OK:
        case ACT_ESCAPE: return r;
        case ACT_NEXT:
            if (widgets > 1) focusindex = int8_t(focusindex + 1 >= widgets ? 0 : focusindex + 1);
            break;
        case ACT_PREV:
            if (widgets > 1) focusindex = int8_t(focusindex <= 0 ? widgets - 1 : focusindex - 1);
            break;
        case ACT_HOVER: break;  // hoverfocus has moved the focus already
        default:
            if (r > 0 && other) other(r);
            break;
        }
    }
}

void frameclose(int16_t x1, int16_t y1, void* saveunder, int8_t menufocus) {
    mousehide();
    putimage(x1, y1, saveunder, COPY_PUT);
    if (menufocus >= 0) mouseshow();  // the quit dialog keeps the pointer hidden for the test
    dosfree(saveunder);
    if (menufocus < 0) return;
    screenid = SCR_MAIN;
    focusindex = menufocus;
}

void fatalexit(int status) {
    if (oldtickvector) setvect(0x1C, oldtickvector);
    closegraph();
    dosexit(status);
}
