// GB18030 read a character at a time, from tables made at build time from glibc's iconv. GBK
// and GB2312 are subsets of it, so one reader serves all three.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace textimport {

enum class gbset { one, gb2312, gbk, gb18030 };  // which of the nested sets the code is in

struct gbchar {
    std::optional<char32_t> codepoint;  // none for bytes that are no GB18030 character
    size_t length;                      // bytes taken; 1 for a byte that starts no character
    gbset set;
};

// The character at the start of a non-empty text: ASCII, a two-byte code, or a four-byte code
// (those of the Basic Multilingual Plane as glibc has them, and 90 30 81 30 - E3 32 9A 35 as
// U+10000-U+10FFFF).
gbchar decodegb18030(std::string_view text);

}  // namespace textimport
