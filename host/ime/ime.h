// The built-in input method's whole face: one struct of functions over an opaque engine.
// Keys in, the bar's content and committed text out, every string UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ime {

enum class Schema { pinyin, wubi86 };

// Keys are X keysyms, as librime takes them: a printable ASCII key is its own character
// ('a', '1', ' ', '-', '=', ',', '.'); the others are these.
namespace key {
constexpr std::uint32_t backspace = 0xff08;
constexpr std::uint32_t enter = 0xff0d;
constexpr std::uint32_t escape = 0xff1b;
constexpr std::uint32_t pageup = 0xff55;
constexpr std::uint32_t pagedown = 0xff56;
constexpr std::uint32_t shift = 0xffe1;  // Shift pressed and released with no key between
}  // namespace key

struct Candidate {
    std::string text;
    std::string comment;  // a hint beside it, such as the rest of a wubi code
};

struct Bar {
    std::string method;  // the schema's name: 拼音, 五笔86
    bool chinese = true;  // false in English mode, where every key passes through
    std::string preedit;  // what is being composed, the letters typed so far
    std::vector<Candidate> candidates;  // this page's, numbered 1 to 9, then 0
    int highlighted = 0;
    int page = 0;  // 0 for the first page
    bool morepages = false;
};

struct Engine;

// The engine's library as it opened: its file name and its own word of its version, or why it
// did not open.
struct Library {
    std::string name;
    std::string version;
    std::string failure;  // empty when it opened
};

struct Api {
    int version;
    // Only records the folders: the engine starts when first needed. The shared folder
    // holds the compiled data; the user folder gets the learning database.
    Engine* (*create)(const std::string& shareddir, const std::string& userdir);
    void (*destroy)(Engine*);
    // Starts the engine unless it runs; false, for good, once it could not start.
    bool (*start)(Engine*);
    // Why it could not start, to show the player once; empty while it can.
    const std::string& (*failure)(const Engine*);
    // False when another instance holds the user folder, or it cannot be made: this one
    // then types without learning.
    bool (*learns)(Engine*);
    // Chooses the schema (pinyin when never chosen); whatever is composed is dropped.
    bool (*selectschema)(Engine*, Schema);
    // True when the method took the key. While composing it takes letters, the selection
    // digits, Space, BackSpace, Escape (cancels), Enter (commits the letters as typed) and
    // the paging keys; with nothing composed only letters, Chinese punctuation and Shift.
    // A key not taken goes to the game after whatever text the key committed.
    bool (*key)(Engine*, std::uint32_t key);
    Bar (*bar)(Engine*);
    // The text committed since the last call.
    std::string (*takecommit)(Engine*);
    // Opens the library unless it is open, without starting an engine.
    Library (*library)();
};

// The engine on librime. One engine at a time runs in a process.
const Api& rime();

}  // namespace ime
