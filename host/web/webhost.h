// The browser host: the PC's screen on the page's canvas and a running test's figures under
// it, the page's keys, text, composition and pointer into it, each changed file of the play folder saved to the browser's storage
// that the page's tabs share, DOS's file sharing as the browser's locks between those tabs,
// and the program asleep between timer ticks while it polls and nothing happens.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/pacing.h"
#include "host/core/picture.h"
#include "host/core/translator.h"
#include "host/web/storage.h"
#include "pc/pc.h"

namespace host::web {

class webhost final : public pc::host, private pacedhost {
public:
    explicit webhost(bool storage);

    uint64_t micros() override;
    pc::wallclock wall() override;
    void safepoint() override;
    void graphicsmode(bool open) override;
    void standardoutput(std::string_view text) override;
    void filechanged(std::string_view name, std::string_view oldname) override;
    std::optional<bool> sharedlock(std::string_view name, bool take, uint64_t wait) override;

    // From the page.
    bool key(std::string_view code, char32_t symbol, unsigned flags, bool down);
    void press(std::string_view code, unsigned flags);  // a key the browser's input method takes
    void text(std::string_view utf8);
    void compositionstart() { translator_.compositionstart(); }
    void compositionend() { translator_.compositionend(); }
    void mouse(int x, int y, uint16_t buttons);
    void saved(bool ok);
    saves::state storage() const { return saves_.now(); }

private:
    // The pacing core's side of the host.
    uint64_t now() override { return micros(); }
    void waituntil(uint64_t wake) override;
    void takeinput() override;  // the page's turn, for its events, now and then
    void present() override;

    uint64_t pagemicros();  // the page's own time
    void pagewait(uint64_t micros, bool attick = false);
    void startsave();
    void showfigures();

    translator translator_;
    pacing pacing_;
    saves saves_;
    picture picture_;
    std::vector<uint32_t> pixels_;  // the canvas's RGBA bytes, as 32-bit words
    bool open_ = false;
    uint16_t pagebuttons_ = 0;  // the buttons of the page's last pointer event
    uint64_t lastturn_ = 0;     // page time when the page last had its turn
    double rate_;               // the PC's timer against the page's clock: 1 but in tests
    uint64_t figurechanges_ = 0;  // pc::runchanges() when the page's figures were last made
    std::string figures_;         // and what they said
};

}  // namespace host::web
