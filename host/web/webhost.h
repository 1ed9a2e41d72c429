// The browser host: the PC's screen on the page's canvas, the page's keys, text, composition
// and pointer into it, the play folder saved to the browser's storage after each change, and
// the program asleep between timer ticks while it polls and nothing happens.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/picture.h"
#include "host/core/translator.h"
#include "host/web/storage.h"
#include "pc/pc.h"

namespace host::web {

class webhost final : public pc::host {
public:
    explicit webhost(bool storage);

    uint64_t micros() override;
    pc::wallclock wall() override;
    void safepoint() override;
    void graphicsmode(bool open) override;
    void standardoutput(std::string_view text) override;
    void filechanged() override;

    // From the page.
    bool key(std::string_view code, char32_t symbol, unsigned flags, bool down);
    void text(std::string_view utf8);
    void compositionstart() { translator_.compositionstart(); }
    void compositionend() { translator_.compositionend(); }
    void mouse(int x, int y, uint16_t buttons);
    void saved(bool ok);
    void savefolder();  // a change the page made to the folder
    saves::state storage() const { return saves_.now(); }

private:
    struct mouseitem {
        int x, y;
        uint16_t buttons;
    };
    bool feed();
    void present();
    void pause(uint64_t now, bool idle);  // the one wait: until the next tick or input
    void startsave();

    translator translator_;
    std::deque<keyentry> keys_;
    std::deque<mouseitem> mice_;
    uint16_t buttons_ = 0;  // the buttons last handed to the PC
    saves saves_;

    picture picture_;
    std::vector<uint32_t> pixels_;  // the canvas's RGBA bytes, as 32-bit words
    bool open_ = false;
    bool dirty_ = false;
    uint64_t dirtysince_ = 0;
    uint64_t seenchanges_ = 0;
    pc::pointerview seenpointer_{false, 0, 0};
    uint64_t settle_ = 0;       // quiet safe points since the last change of the screen
    uint64_t idle_ = 0;         // quiet safe points since the last change or input
    uint64_t sincebutton_ = 0;  // safe points since a button change went in
    uint64_t lastyield_ = 0;    // when the page last had its turn
};

}  // namespace host::web
