// UTF-8 read strictly and written: the one decoder of the hosts' text and the PC's names.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace codec {

struct utf8char {
    std::optional<char32_t> codepoint;  // none for a malformed sequence
    size_t length;                      // bytes taken; 1 for a byte that starts no character
};

// The character at the start of a non-empty text. Stray and cut-short bytes, overlong forms,
// surrogates and values past U+10FFFF are malformed and taken one byte at a time.
utf8char decodeutf8(std::string_view text);

void appendutf8(std::string& out, char32_t codepoint);

}  // namespace codec
