// A player's own text made into a practice text: read in the encoding it came in, written in
// GB2312 in the form the game plays well, with a name the play folder can hold. No file or
// folder is touched here: velmorin-text on the desktop and the browser build both call it.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textimport {

// What a file is read as. gb18030 reads GBK and GB2312 too, which it contains; utf16 tells the
// byte order by the byte-order mark.
enum class source { detect, utf8, utf16, utf16le, utf16be, gb18030 };
// "utf-8", "utf-16", "utf-16le", "utf-16be", "gb18030", "gbk", "gb2312" (any case, the hyphen
// optional); nullopt for any other.
std::optional<source> sourcenamed(std::string_view name);

// What a file was found to be, as a report says it: "UTF-8", "UTF-8 with a byte-order mark",
// "UTF-16LE", "UTF-16BE", "GB2312", "GBK", "GB18030" (the narrowest that holds it).
enum class encoding { utf8, utf8bom, utf16le, utf16be, gb2312, gbk, gb18030 };
const char* encodingname(encoding e);

struct options {
    source from = source::detect;
    bool fullwidth = false;  // Latin letters, digits and signs become full-width characters
    bool skip = false;       // characters GB2312 lacks are dropped rather than refused
};

constexpr size_t SCREEN_CHARACTERS = 4 * 30;  // the model text of one screen of the test
constexpr size_t MISSING_SHOWN = 20;          // characters GB2312 lacks that are named one by one

struct conversion {
    bool made = false;
    std::string text;  // the practice text in GB2312, when made
    encoding read = encoding::utf8;
    size_t characters = 0;  // model characters, those the game shows and judges
    size_t halfwidth = 0;   // ASCII letters, digits and signs kept, which the game skips
    size_t skipped = 0;     // characters GB2312 lacks, dropped by skip
    size_t invisible = 0;   // zero-width and direction marks, dropped
    // Why nothing was made: one line each, beginning with "line L, column C: " where a place
    // is meant (C counts characters, both from 1).
    std::vector<std::string> messages;
    size_t missing = 0;  // characters GB2312 lacks, when that is why
    bool toolittle = false;
    bool undetected = false;  // neither UTF-8 nor GB18030 fits, and none was named
};

// The practice text made from a file's bytes.
conversion convert(std::string_view bytes, const options& how);

// Model characters of a practice text as the game reads it: its bytes of A0h and above, two a
// character, up to the first Ctrl-Z.
size_t modelcharacters(std::string_view gb);

// A practice text's model text in UTF-8 as the game reads its bytes (GB2312, up to the first
// Ctrl-Z); none when they are not that.
std::optional<std::string> practiceutf8(std::string_view gb);

// Whether the game lists a folder's file of this name (UTF-8) among its practice texts: a name
// ending in ".qv" in any case, not hidden, within the game's 79 bytes. What comes back is the
// name as the game holds it, in GB2312 (the UTF-8 bytes where it has no GB2312 form), by which
// it orders the list.
std::optional<std::string> listedname(std::string_view file);

// A practice text's name: its host file name "NAME.qv" in UTF-8, every character of it in
// GB2312 or ASCII (characters with a GB2312 form of another code point take that one), or why
// the name cannot be used.
struct textname {
    std::string file;
    std::string refusal;
    size_t gbbytes = 0;  // the name's length in GB2312, without ".qv"
};
constexpr size_t NAME_SHOWN = 10;  // GB2312 bytes of a name the game's list shows whole
textname nametext(std::string_view name);

}  // namespace textimport
