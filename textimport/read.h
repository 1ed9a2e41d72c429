// The steps of making a practice text that its parts share: a file's bytes read into code
// points, and the GB2312 forms of characters.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "textimport/textimport.h"

namespace textimport {

struct reading {
    bool ok = false;
    std::u32string text;  // without a byte-order mark or a closing Ctrl-Z
    encoding read = encoding::utf8;
    std::vector<std::string> messages;  // why it cannot be read
    bool undetected = false;            // neither UTF-8 nor GB18030 fits, and none was named
};

reading readtext(std::string_view bytes, source from);

// A character as the reports name it: U+4E00.
std::string codepoint(char32_t c);

// The characters that stand for c in GB2312's table: c itself, or its variant there.
std::u32string gbform(char32_t c);

}  // namespace textimport
