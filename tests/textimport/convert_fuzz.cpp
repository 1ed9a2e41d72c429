// Fuzz target: any bytes made into a practice text, with the options taken from the first
// byte. A text made is one the game plays well: whole GB2312 characters and printable ASCII
// in non-empty lines that end in a line feed, at least one screen of model characters, as
// many as reported; and made again from its own GB2312 it comes out the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "codec/gb2312.h"
#include "textimport/textimport.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkplayable(const textimport::conversion& made) {
    const std::string& t = made.text;
    check(!t.empty() && t.back() == '\n');
    size_t pairs = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const auto b = uint8_t(t[i]);
        if (b >= 0x80) {
            check(i + 1 < t.size() && codec::fromgb2312(b, uint8_t(t[i + 1])).has_value());
            ++i, ++pairs;
        } else if (b == '\n') {
            check(i > 0 && t[i - 1] != '\n' && t[i - 1] != ' ');
        } else {
            check(b >= 0x20 && b < 0x7F);
            check(b != ' ' || (i > 0 && t[i - 1] != '\n'));
        }
    }
    check(pairs == made.characters && made.characters == textimport::modelcharacters(t));
    check(made.characters >= textimport::SCREEN_CHARACTERS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    textimport::options how;
    const uint8_t flags = data[0];
    how.fullwidth = flags & 1;
    how.skip = flags & 2;
    constexpr textimport::source sources[] = {textimport::source::detect, textimport::source::detect,
                                              textimport::source::utf8,   textimport::source::utf16,
                                              textimport::source::utf16le, textimport::source::utf16be,
                                              textimport::source::gb18030, textimport::source::detect};
    how.from = sources[flags >> 2 & 7];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const textimport::conversion made = textimport::convert(bytes, how);
    if (!made.made) {
        check(made.text.empty() && !made.messages.empty());
        return 0;
    }
    checkplayable(made);
    const textimport::conversion again = textimport::convert(made.text, {.from = textimport::source::gb18030});
    check(again.made && again.text == made.text);
    return 0;
}
