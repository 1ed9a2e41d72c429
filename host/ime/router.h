// Between a host's key events and the BIOS ring: the built-in input method, turned on and off
// by the player, takes the keys it composes with; everything else, and all it commits, goes
// through host/core's one translation. Plain C++, for every host.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/bar.h"
#include "host/core/translator.h"
#include "host/ime/ime.h"

namespace ime {

// What the player chose last: kept in the play folder.
struct choice {
    bool on = false;
    Schema schema = Schema::pinyin;
    friend bool operator==(const choice&, const choice&) = default;
};
std::optional<choice> loadchoice(const std::string& path);
// Written to a temporary file beside it and renamed over it: never half a file.
bool savechoice(const std::string& path, const choice& c);

// The keys of the method. Ctrl+Space turns it on and off, Ctrl+` switches between pinyin
// and wubi (turning it on); Shift tapped alone switches between Chinese and English.
bool togglekey(const host::keyevent& e);
bool schemakey(const host::keyevent& e);

class router {
public:
    // Without an engine (api null) keys go through the translator alone and the method
    // cannot be turned on.
    router(const Api* api = nullptr, std::string shareddir = {}, std::string userdir = {});
    ~router();
    router(const router&) = delete;
    router& operator=(const router&) = delete;

    std::vector<host::keyentry> key(const host::keyevent& e);
    std::vector<host::keyentry> text(std::string_view utf8);
    // A desktop input method composing: the built-in one keeps out of its way meanwhile.
    void compositionstart();
    void compositionend();
    // Forgets what was pressed (a window opened anew); the method's state stays.
    void resetkeys();

    // As the player's keys would, without telling `chosen`; starts the engine when on.
    void choose(const choice& c);
    const choice& current() const { return choice_; }
    // Called when the player changes the choice by a key.
    std::function<void(const choice&)> chosen;
    // Called once with the reason when the engine cannot start (a host writes it to stderr).
    std::function<void(const std::string&)> failed;

    const host::barview& bar() const { return bar_; }
    uint64_t barversion() const { return barversion_; }  // grows whenever bar() changed

private:
    bool running() const;
    bool start();
    void switchto(const choice& c, bool byplayer);
    bool feed(std::uint32_t keysym, std::vector<host::keyentry>& out);
    void refreshbar();

    const Api* api_;
    std::string shareddir_, userdir_;
    Engine* engine_ = nullptr;
    std::string failure_;
    host::translator translator_;
    choice choice_;
    bool swallowtext_ = false;  // the text that follows a key the method took
    bool shiftalone_ = false;   // a Shift is down and no other key went down since
    host::barview bar_;
    uint64_t barversion_ = 0;
};

}  // namespace ime
