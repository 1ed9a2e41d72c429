// The leaderboard: a modal dialog with a picture that lists the three records; and the best
// record in the side panel.
#include <cstdio>
#include <cstring>

#include "records/records.h"
#include "toolkit/build.h"
#include "toolkit/gbtext.h"
#include "toolkit/toolkit.h"

namespace {

static constexpr auto T_OK = gb("OK!");
button okbutton;

actioncode runok(int8_t) { return runbutton(okbutton); }

// A field of the records file need not end within its 9 bytes: copy it cut there.
void fieldtext(char (&out)[10], const char* field) {
    std::memcpy(out, field, 9);
    out[9] = 0;
}

}  // namespace

void leaderboard() {
    static constexpr auto T_FIRST = gb("冠军");
    static constexpr auto T_SECOND = gb("亚军");
    static constexpr auto T_THIRD = gb("季军");
    const char* titles[3] = {T_FIRST, T_SECOND, T_THIRD};
    const uint8_t colours[3] = {HZBUILD ? LIGHTMAGENTA : BLUE, HZBUILD ? YELLOW : LIGHTMAGENTA,
                                HZBUILD ? BLUE : GREEN};

    // The frame's steps, drawn here because the picture goes on the face before the bevels.
    void* saveunder = dosalloc(imagesize(130, 165, 415, 350));
    if (!saveunder) fatalexit(3);
    mousehide();
    getimage(130, 165, 415, 350, saveunder);
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(132, 167, 413, 348);
    loadpicture("test2.pic", 200, 175);
    bevel(130, 165, 415, 350, 0);
    bevel(131, 166, 414, 349, 0);

    for (int i = 0; i < 3; ++i) {
        int16_t y = int16_t(230 + 20 * i);
        char name[10], date[10], speed[16];
        fieldtext(name, hiscoretable.names[i]);
        fieldtext(date, hiscoretable.dates[i]);
        std::snprintf(speed, sizeof speed, "%u%s", unsigned(hiscoretable.speeds[i]),
                      static_cast<const char*>(gb("字/分")));
        drawtext(150, y, colours[i], titles[i]);
        drawtext(190, y, colours[i], name);
        drawtext(260, y, colours[i], speed);
        drawtext(330, y, colours[i], date);
    }

    okbutton = button{310, 300, 70, 30, T_OK, 0};
    drawbutton(okbutton, LOOK_PLAIN);
    mouseshow();
    focusloop(SCR_INFO, 1, runok);
    frameclose(130, 165, saveunder, 3);
}

void showbest() {
    uint8_t colour = HZBUILD ? LIGHTRED : BLUE;
    char name[10];
    fieldtext(name, hiscoretable.names[0]);
    char speed[16];
    std::snprintf(speed, sizeof speed, "%u%s", unsigned(hiscoretable.speeds[0]),
                  static_cast<const char*>(gb("字/分")));
    mousehide();
    paneltext(387, name, colour);
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(536, 411, 614, 429);
    drawtext(545, 413, colour, speed);
    mouseshow();
}
