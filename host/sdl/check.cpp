// The checks behind velmorin --check that only the desktop programs can make: their fonts, the
// input method's library and data, and the display.
#include "host/sdl/check.h"
#include "i18n/i18n.h"

#include <SDL.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/sdl/sdlhost.h"
#include "pc/pc.h"

namespace host {
namespace {

// B0 to F7 is 72 rows of 94 places, 6768 in all; less five, 6763.
constexpr int GB2312_CHARACTERS = 6763;  // rows B0 to F7, less the five free places of row D7

// A PC powered on only for its Chinese system: nothing runs on it.
class idlehost final : public pc::host {
public:
    uint64_t micros() override { return 0; }
    pc::wallclock wall() override { return {}; }
};

std::string count(const std::string& name, const std::string& file, int inked) {
    return i18n::format(_("%s: %s has only %d of the %d characters of GB2312: it is damaged"), name.c_str(), file.c_str(), inked,
                        int(GB2312_CHARACTERS));
}

std::string all(const std::string& name, const std::string& file) {
    return i18n::format(_("%s: all %d characters of GB2312, from %s"), name.c_str(), int(GB2312_CHARACTERS), file.c_str());
}

// The first candidates of a syllable typed into the engine, and the schema's name.
std::string candidates(const ime::Api& api, ime::Engine* engine, const std::string& syllable,
                       std::string& method) {
    // The cast keeps a char with its top bit set from becoming a huge keysym by sign extension.
    for (char c : syllable) api.key(engine, static_cast<unsigned char>(c));
    // Read before Escape, which cancels the composition and its candidates; without Escape the
    // letters would still be there for the next key.
    const ime::Bar bar = api.bar(engine);
    api.key(engine, ime::key::escape);
    method = bar.method;
    std::string shown;
    for (size_t i = 0; i < bar.candidates.size() && i < 3; ++i) shown += (i ? " " : "") + bar.candidates[i].text;
    return shown;
}

}  // namespace

// Counts the characters that have at least one dot. A glyph the font does not give, or gives
// blank, is not counted, so a font cut short falls below `GB2312_CHARACTERS`.
int inkedcharacters(const hanzifont& glyphs) {
    int inked = 0;
    for (int first = 0xB0; first <= 0xF7; ++first)
        for (int second = 0xA1; second <= 0xFE; ++second) {
            // Row D7 ends at F9; FA to FE are its five free places.
            if (first == 0xD7 && second > 0xF9) continue;
            // Zeroed for each character, so that no dots are left over from the one before.
            uint8_t glyph[32] = {};
            if (!glyphs(uint8_t(first), uint8_t(second), glyph)) continue;
            for (uint8_t byte : glyph)
                if (byte) {
                    ++inked;
                    // One inked byte settles it; going on would count the same character again.
                    break;
                }
        }
    return inked;
}

checked checkhzk16(const std::string& file) {
    std::error_code error;
    // With an error code this does not throw: on failure the path is empty, and the test below
    // reports the font as absent. The absolute path makes the message clear wherever the program
    // was run.
    const std::string path = std::filesystem::absolute(file, error).string();
    if (!std::filesystem::is_regular_file(path, error))
        return {STATUS_UNAVAILABLE, i18n::format(_("hzk16: there is no font file %s"), path.c_str())};
    const int inked = inkedcharacters(hzk16font(path));
    if (inked < GB2312_CHARACTERS) return {STATUS_UNAVAILABLE, count("hzk16", path, inked)};
    return {0, all("hzk16", path)};
}

checked checkunifont(const std::string& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return {STATUS_UNAVAILABLE, i18n::format(_("Unifont: there is no %s, which velmorin --uc reads (from the package unifont)"), file.c_str())};
    idlehost idle;
    pc::poweronsettings settings;
    settings.unifont = file;
    // `pc::chineseglyph` takes no PC or font argument, so the PC must be powered on with this font
    // before the glyphs are counted.
    pc::poweron(idle, settings);
    const int inked = inkedcharacters(pc::chineseglyph);
    if (inked < GB2312_CHARACTERS) return {STATUS_UNAVAILABLE, count("Unifont", file, inked)};
    return {0, all("Unifont", file)};
}

checked checklibrime(const ime::Api& api) {
    // Opens the library without starting an engine, so this can pass while `checkime` fails on the
    // data. An empty version is no failure; the line then says "loaded".
    const ime::Library library = api.library();
    if (!library.failure.empty())
        return {STATUS_UNAVAILABLE, i18n::format(_("librime: cannot load it: %s (the package librime1 has it)"), library.failure.c_str())};
    return {0, i18n::format(_("librime: %s, from %s"), library.version.empty() ? _("loaded") : library.version.c_str(), library.name.c_str())};
}

checked checkime(const ime::Api& api, const std::string& data) {
    const char* tmp = std::getenv("TMPDIR");
    // A throwaway user folder keeps the check away from the player's learning database and its
    // lock. An empty TMPDIR counts as unset.
    std::string user = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmorin-check-XXXXXX";
    // `mkdtemp` writes the real name over the X's in place, so `user` holds the folder's name from
    // here on.
    if (!mkdtemp(user.data())) return {STATUS_UNAVAILABLE, i18n::format(_("input method: cannot make a folder for its test in %s"), user.c_str())};
    ime::Engine* engine = api.create(data, user);
    checked result{0, std::string(_("input method")) + ":"};
    struct probe {
        ime::Schema schema;
        const char* syllable;
    };
    // Both probes share one engine: the first starts it, the second changes schema while it runs.
    for (const probe& p : {probe{ime::Schema::pinyin, "de"}, probe{ime::Schema::wubi86, "g"}}) {
        if (!api.selectschema(engine, p.schema)) {
            // The reason without the bar's own opening, as the engine's format put it there.
            std::string why = api.failure(engine);
            const std::string off = i18n::format(_("input method off: %s"), "");
            // Formatting with an empty reason yields just the opening, in the current language:
            // "input method off: no file" becomes "no file". A reason that does not begin so is
            // left whole.
            if (why.starts_with(off)) why.erase(0, off.size());
            result = {STATUS_UNAVAILABLE, i18n::format(_("input method: cannot start: %s"), why.c_str())};
            break;
        }
        std::string method;
        const std::string shown = candidates(api, engine, p.syllable, method);
        if (shown.empty()) {
            result = {STATUS_UNAVAILABLE, i18n::format(_("input method: %s gives no candidates for %s, from %s"), method.c_str(), p.syllable, data.c_str())};
            // A break, not a return, so that the engine and the folder are still cleared away
            // below. The failure replaces any line the first probe had built.
            break;
        }
        result.line += std::string(p.schema == ime::Schema::pinyin ? " " : _(", ")) +
                       i18n::format(_("%s gives %s for %s"), method.c_str(), shown.c_str(), p.syllable);
    }
    // Destroyed before its folder is removed, since a running engine keeps files there. An error
    // in the removal is ignored and leaves the result as it is.
    api.destroy(engine);
    std::error_code error;
    std::filesystem::remove_all(user, error);
    return result;
}

checked checkdisplay() {
    if (const std::string why = startvideo(); !why.empty())
        return {STATUS_UNAVAILABLE, i18n::format(_("display: cannot open a window: %s"), why.c_str())};
    // Copied while video is still up; once the subsystem is shut down SDL has no current driver to
    // name.
    const std::string driver = SDL_GetCurrentVideoDriver();
    SDL_Window* window = SDL_CreateWindow("Velmorin", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                          SDL_WINDOW_HIDDEN);
    // The error text is copied before the shutdown, which could change it. Empty then means that
    // the window opened.
    const std::string why = window ? "" : SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!why.empty()) return {STATUS_UNAVAILABLE, i18n::format(_("display: cannot open a window: %s"), why.c_str())};
    const char* name = std::getenv(driver == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY");
    // The variable is named only for the two drivers that use it; with another, such as "dummy", a
    // DISPLAY that happens to be set is left out.
    const bool named = (driver == "x11" || driver == "wayland") && name && *name;
    return {0, named ? i18n::format(_("display: the game's window opens through SDL's %s driver on %s"), driver.c_str(), name)
                   : i18n::format(_("display: the game's window opens through SDL's %s driver"), driver.c_str())};
}

}  // namespace host
