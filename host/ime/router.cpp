// The routing of keys and text through the built-in input method, and the player's choice
// kept on disk.
#include "host/ime/router.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "host/core/wholefile.h"
#include "i18n/i18n.h"

namespace ime {
namespace {

bool shiftkey(host::key k) { return k == host::key::leftshift || k == host::key::rightshift; }

// The keys that compose without typing a character; printable keys reach the method as the
// text they type, so that the layout's own letters are the ones composed.
std::uint32_t commandkeysym(const host::keyevent& e) {
    // Zero means no command key, so a Ctrl or Alt chord goes on to the translator. Shift is not
    // looked at: Shift+BackSpace still gives `key::backspace`.
    if (e.held.ctrl || e.held.alt) return 0;
    switch (e.key) {
    case host::key::backspace: return key::backspace;
    case host::key::enter:
    case host::key::kpenter: return key::enter;
    case host::key::escape: return key::escape;
    case host::key::pageup: return key::pageup;
    case host::key::pagedown: return key::pagedown;
    default: return 0;
    }
}

const char* schemaname(Schema s) { return s == Schema::wubi86 ? "wubi86" : "pinyin"; }

}  // namespace

// Lines that are not a known name with a known value are skipped, and a later line overrides an
// earlier one. One good line is enough: a file with only "schema=wubi86" gives wubi86 with `on`
// left false. A file that cannot be opened, or has no good line, gives nullopt.
std::optional<choice> loadchoice(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    choice c;
    bool any = false;
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
        if (name == "on" && (value == "yes" || value == "no")) {
            c.on = value == "yes";
            any = true;
        } else if (name == "schema" && (value == "pinyin" || value == "wubi86")) {
            c.schema = value == "wubi86" ? Schema::wubi86 : Schema::pinyin;
            any = true;
        }
    }
    if (!any) return std::nullopt;
    return c;
}

bool savechoice(const std::string& path, const choice& c) {
    // The names and values here must stay those that `loadchoice` accepts, or the choice is lost
    // on the next load.
    return host::writewhole(path, std::string("on=") + (c.on ? "yes" : "no") + "\nschema=" + schemaname(c.schema) + "\n");
}

bool togglekey(const host::keyevent& e) {
    return e.down && e.key == host::key::space && e.held.ctrl && !e.held.alt && !e.held.shift;
}

bool schemakey(const host::keyevent& e) {
    return e.down && e.key == host::key::grave && e.held.ctrl && !e.held.alt && !e.held.shift;
}

router::router(const Api* api, std::string shareddir, std::string userdir)
    : api_(api), shareddir_(std::move(shareddir)), userdir_(std::move(userdir)) {}

router::~router() {
    // `engine_` is only ever set through `api_`, so a non-null engine implies a non-null `api_`.
    if (engine_) api_->destroy(engine_);
}

// The condition for calling `feed`, which uses `api_` and `engine_` unchecked.
bool router::running() const { return choice_.on && engine_ && failure_.empty() && !translator_.composing(); }

// The engine is made and started only when the method is first turned on.
bool router::start() {
    if (!api_) return false;
    // `failure_` is never cleared, so after one failure the engine is not tried again and `failed`
    // is called only once.
    if (!failure_.empty()) return false;
    if (!engine_) engine_ = api_->create(shareddir_, userdir_);
    // This one call both starts an idle engine and changes the schema of a running one, so `start`
    // is called on every switch to an "on" choice.
    if (api_->selectschema(engine_, choice_.schema)) return true;
    failure_ = api_->failure(engine_);
    // An empty `failure_` means "working" to `running` and `refreshbar`, so a failure without a
    // reason still gets a text.
    if (failure_.empty()) failure_ = i18n::format(_("input method off: %s"), _("it did not start"));
    if (failed) failed(failure_);
    return false;
}

void router::switchto(const choice& c, bool byplayer) {
    if (!api_) return;
    // Compared before `choice_` is overwritten; `chosen` hears only of real changes.
    const bool changed = c != choice_;
    choice_ = c;
    // The result is not needed: after a failure the choice stays on and the bar shows the reason.
    // The bar is refreshed afterwards, so that it sees the new engine or the failure.
    if (choice_.on) start();
    refreshbar();
    if (byplayer && changed && chosen) chosen(choice_);
}

void router::choose(const choice& c) { switchto(c, false); }

std::vector<host::keyentry> router::key(const host::keyevent& e) {
    // Cleared on every key event, so that a taken key which brought no text cannot swallow the
    // text of a later one.
    swallowtext_ = false;
    if (shiftkey(e.key)) {
        if (e.down) {
            shiftalone_ = true;
        } else if (shiftalone_) {
            // Shift pressed and released with nothing between reaches the engine on the release.
            // With Shift, A, the press of A clears the flag at the check below, and the release
            // goes to the translator alone.
            shiftalone_ = false;
            std::vector<host::keyentry> out;
            if (running()) feed(key::shift, out);
            for (const host::keyentry& entry : translator_.key(e)) out.push_back(entry);
            return out;
        }
        return translator_.key(e);
    }
    if (e.down) shiftalone_ = false;
    // Tested before `running`, since these keys must also work while the method is off. While a
    // desktop method composes they are ordinary keys.
    if (api_ && !translator_.composing() && (togglekey(e) || schemakey(e))) {
        choice next = choice_;
        if (togglekey(e)) {
            next.on = !next.on;
        } else {
            next.on = true;
            // The schema flips even when the method was off: off with pinyin becomes on with
            // wubi86.
            next.schema = choice_.schema == Schema::pinyin ? Schema::wubi86 : Schema::pinyin;
        }
        // The translator still sees the key, but what it returns is dropped, and `swallowtext_`
        // drops the text event that may follow, such as the space of Ctrl+Space.
        translator_.key(e);
        swallowtext_ = true;
        switchto(next, true);
        return {};
    }
    std::vector<host::keyentry> out;
    // Only presses go to the engine; releases always go to the translator.
    if (e.down && running()) {
        if (const std::uint32_t keysym = commandkeysym(e)) {
            if (feed(keysym, out)) {
                translator_.key(e);
                swallowtext_ = true;
                return out;
            }
        }
    }
    // `out` may already hold text committed by a key the engine did not take; the key's own
    // entries follow it.
    for (const host::keyentry& entry : translator_.key(e)) out.push_back(entry);
    return out;
}

std::vector<host::keyentry> router::text(std::string_view utf8) {
    if (swallowtext_) {
        swallowtext_ = false;
        translator_.text({});
        return {};
    }
    std::vector<host::keyentry> out;
    // Just one printable ASCII character, 0x20 to 0x7E, which is its own keysym. Bytes from 0x80
    // up fail one of the two comparisons whether char is signed or not.
    if (running() && utf8.size() == 1 && utf8[0] >= 0x20 && utf8[0] < 0x7F) {
        if (feed(std::uint32_t(utf8[0]), out)) {
            translator_.text({});  // the key's scan code goes with it
            return out;
        }
    }
    // Chinese that the built-in method did not make comes from a desktop's method.
    if (std::any_of(utf8.begin(), utf8.end(), [](char c) { return uint8_t(c) >= 0x80; }))
        host::textorigin(host::origin::desktop);
    for (const host::keyentry& entry : translator_.text(utf8)) out.push_back(entry);
    return out;
}

// The key to the engine; what it committed joins `out` ahead of anything the key gives.
bool router::feed(std::uint32_t keysym, std::vector<host::keyentry>& out) {
    const bool taken = api_->key(engine_, keysym);
    // Fetched whether or not the key was taken, since a key can commit text and still be passed
    // on. It must follow the key call, and the bar is read last to show what remains.
    const std::string committed = api_->takecommit(engine_);
    if (!committed.empty())
        host::textorigin(choice_.schema == Schema::wubi86 ? host::origin::wubi : host::origin::pinyin);
    for (const host::keyentry& entry : host::textentries(committed, 0)) out.push_back(entry);
    refreshbar();
    return taken;
}

void router::compositionstart() { translator_.compositionstart(); }

void router::compositionend() { translator_.compositionend(); }

void router::resetkeys() {
    // A whole new translator, so a composition begun by `compositionstart` is forgotten too. The
    // choice, the engine and the bar are not touched.
    translator_ = {};
    swallowtext_ = false;
    shiftalone_ = false;
}

void router::refreshbar() {
    host::barview view;
    if (choice_.on && api_) {
        view.shown = true;
        // A name to show when the engine has failed or reports none; the engine's own replaces it
        // below.
        view.method = choice_.schema == Schema::wubi86 ? "五笔86" : "拼音";
        if (!failure_.empty()) {
            view.message = failure_;
        } else if (engine_) {
            const Bar b = api_->bar(engine_);
            if (!b.method.empty()) view.method = b.method;
            view.chinese = b.chinese;
            view.preedit = b.preedit;
            for (const Candidate& c : b.candidates) view.candidates.push_back(c.text);
            // The engine's index is 0 even with an empty list, so -1 marks that nothing is
            // highlighted.
            view.highlighted = b.candidates.empty() ? -1 : b.highlighted;
            view.earlier = b.page > 0;
            view.later = b.morepages;
        }
    }
    // The view is built afresh each time and compared, so that `barversion_` moves only when
    // something visible differs and a host can skip redrawing otherwise.
    if (view != bar_) {
        bar_ = std::move(view);
        ++barversion_;
    }
}

}  // namespace ime
