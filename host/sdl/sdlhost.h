// The desktop host: an SDL2 window that shows the PC's screen and pointer, feeds it keys,
// typed text and the mouse, and sleeps while the program polls and nothing happens.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/bar.h"
#include "host/ime/router.h"
#include "host/sdl/keys.h"
#include "host/core/layout.h"
#include "host/core/picture.h"
#include "pc/pc.h"

namespace host {

// The window could not be opened (no display): thrown out of pc::run by the host.
struct nodisplay : std::runtime_error {
    using std::runtime_error::runtime_error;
};
constexpr int STATUS_NODISPLAY = 69;  // the process status for it, distinct from the program's

struct sdloptions {
    std::string title = "Velmorin";
    int scale = 0;   // window scale on opening; 0: the largest that fits the display
    int mouse = -1;  // -1: a mouse is present unless SDL has none; 0: absent; 1: present
    // For the benchmark: after each presented frame, with the host time of the present.
    std::function<void(uint64_t presented)> presented;
    // For the benchmark: for each key, the time from SDL's event to the first frame that shows
    // its whole effect, that is the screen as the program left it when it went back to
    // waiting. A key that changed nothing on the screen gives none.
    std::function<void(uint64_t keylatency)> keyshown;
    // For tools: each key entry as it goes into the keyboard BIOS.
    std::function<void(const keyentry&)> typed;
    // The built-in input method: its compiled data (empty: none), its learning folder, the
    // file of the player's last choice, the choice to start with instead of that file's
    // (when set), and the bar's Chinese glyphs.
    std::string imedata;
    std::string imeuser = "ime";
    std::string imechoicefile = "ime.cfg";
    std::optional<ime::choice> imestart;
    hanzifont barglyphs;
    // For the benchmark: for each key the method took, the time from SDL's event to the
    // first frame that shows the bar it left.
    std::function<void(uint64_t barlatency)> barshown;
};

class sdl final : public pc::host {
public:
    explicit sdl(sdloptions options = {});
    ~sdl() override;
    sdl(const sdl&) = delete;
    sdl& operator=(const sdl&) = delete;

    uint64_t micros() override;
    pc::wallclock wall() override;
    void safepoint() override;
    void graphicsmode(bool open) override;
    void standardoutput(std::string_view text) override;

    SDL_Window* window() const { return window_; }
    const ime::router& input() const { return router_; }
    uint64_t presents() const { return presents_; }
    uint64_t sleeps() const { return sleeps_; }

private:
    struct keyitem {
        keyentry entry;
        uint64_t received;
    };
    struct handedkey {
        uint64_t received;
        uint64_t handed;  // video changes when it went into the PC
        uint64_t done;    // video changes when the program was waiting again; 0 until then
    };
    struct mouseitem {
        int x, y;
        uint16_t buttons;
        bool motion;  // only a move: may merge with the next move
    };

    void openwindow();
    void closewindow();
    void pump(uint64_t now);
    void handle(const SDL_Event& e, uint64_t now);
    void key(const SDL_KeyboardEvent& e, uint64_t now);
    void mouse(int windowx, int windowy, uint16_t buttons, bool motion);
    bool feed();
    void awaiteffect();
    void keysdone();
    void keysshown();
    void startime();
    void barchanged(uint64_t received);
    bool biosringempty();
    void present();
    void sleep(uint64_t now);

    sdloptions options_;
    std::chrono::steady_clock::time_point start_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* shadow_ = nullptr;  // 32-bit stand-in for a window surface of another depth
    bool quit_ = false;

    // Input waiting for the PC, oldest first.
    std::deque<keyitem> keys_;
    std::deque<mouseitem> mice_;
    mouseitem given_{0, 0, 0, false};  // the mouse state last handed to the PC
    uint16_t buttons_ = 0;             // the desktop's buttons as the events so far tell
    ime::router router_;               // keys and text into BIOS entries, the method between
    uint64_t barshown_ = 0;            // the bar version the picture holds
    uint64_t barwaiting_ = 0;          // a key's bar version not shown yet, 0 when none
    uint64_t barreceived_ = 0;         // and when that key came
    std::vector<handedkey> handed_;    // keys whose whole effect no frame has shown yet

    // Pacing: safe points since the last change of any kind, and since the last change of
    // the screen or the mouse buttons.
    uint64_t idle_ = 0;
    uint64_t settle_ = 0;
    uint64_t sincebutton_ = 0;
    uint64_t seenchanges_ = 0;
    pc::pointerview seenpointer_{false, 0, 0};
    uint64_t seenbar_ = 0;  // the bar version the last safe point saw, so that a change settles
    bool dirty_ = false;         // the screen may differ from the last present
    uint64_t dirtysince_ = 0;    // since when
    bool repaint_ = false;       // the whole window must be painted anew
    bool inputshown_ = false;    // input was handed: show what follows at once
    uint64_t inputchanges_ = 0;  // video changes when it was handed
    uint64_t inputat_ = 0;       // and the host time
    uint64_t lastpump_ = 0;
    uint64_t lastpresent_ = 0;
    uint64_t shownchanges_ = 0;  // video changes that the window shows
    uint64_t shownsince_ = 0;    // when the window came to show them
    uint64_t framegap_ = 16'667;

    picture picture_;
    viewport view_;
    screenpoint viewsize_;  // the target size view_ was fitted to
    uint64_t presents_ = 0;
    uint64_t sleeps_ = 0;
};

}  // namespace host
