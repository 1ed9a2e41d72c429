// The desktop host: an SDL2 window that shows the PC's screen and pointer, feeds it keys,
// typed text and the mouse, and sleeps while the program polls and nothing happens.
#pragma once
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/bar.h"
#include "host/core/pacing.h"
#include "host/ime/router.h"
#include "host/sdl/keys.h"
#include "host/sdl/x11present.h"
#include "host/core/layout.h"
#include "host/core/picture.h"
#include "pc/pc.h"

namespace host {

// The window could not be opened (no display): thrown out of pc::run by the host.
struct nodisplay : std::runtime_error {
    using std::runtime_error::runtime_error;
};
constexpr int STATUS_NODISPLAY = 69;  // the process status for it, distinct from the program's

// Starts SDL's video for the game's window: empty, or why there is no display to open it on
// (SDL's video is then not started).
std::string startvideo();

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
    bool figures = true;  // a running test's keystroke figures in the band under the screen
    // For the benchmark: for each key the method took, the time from SDL's event to the
    // first frame that shows the bar it left.
    std::function<void(uint64_t barlatency)> barshown;
};

// Whether a running test's keystroke figures show under the screen: the player's last choice,
// kept in the play folder as the input method's is; on unless turned off.
constexpr const char* FIGURESFILE = "figures.cfg";
bool loadfigurechoice(const std::string& file);
void savefigurechoice(const std::string& file, bool on);

class sdl final : public pc::host, private pacedhost {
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
    uint64_t presents() const { return pacing_.presents(); }
    uint64_t sleeps() const { return pacing_.sleeps(); }
    bool inputwaiting() const { return pacing_.inputwaiting(); }  // taken, not yet in the PC

private:
    uint64_t now() override;
    void waituntil(uint64_t wake) override;
    void takeinput() override;
    void present() override;
    void presentsurface(SDL_Surface* surface, SDL_Surface* target, const std::vector<area>& parts, const inks& ink);

    void openwindow();
    void closewindow();
    void handle(const SDL_Event& e, uint64_t now);
    void key(const SDL_KeyboardEvent& e, uint64_t now);
    void mouse(int windowx, int windowy, uint16_t buttons, bool motion);
    void startime();
    static int SDLCALL eventqueued(void* host, SDL_Event* e);
    void barchanged(uint64_t received);

    sdloptions options_;
    std::chrono::steady_clock::time_point start_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<x11present> x11_;  // presenting straight into an X window, when it can
    SDL_Surface* shadow_ = nullptr;  // 32-bit stand-in for a window surface of another depth
    bool quit_ = false;
    std::atomic<bool> sdlqueued_{true};  // SDL queued an event since its queue was last looked at
    bool xlibread_ = true;               // Xlib may have read events since the last wait

    uint16_t buttons_ = 0;             // the desktop's buttons as the events so far tell
    ime::router router_;               // keys and text into BIOS entries, the method between
    uint64_t barshown_ = 0;            // the bar version the picture holds
    std::string figuresshown_;         // and the figures it holds
    uint64_t barwaiting_ = 0;          // a key's bar version not shown yet, 0 when none
    uint64_t barreceived_ = 0;         // and when that key came
    pacing pacing_;
    bool repaint_ = false;             // the whole window must be painted anew

    picture picture_;
    viewport view_;
    screenpoint viewsize_;  // the target size view_ was fitted to
};

}  // namespace host
