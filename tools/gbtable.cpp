// Writes the GB2312 tables, both directions as glibc's iconv gives them: Unicode to GB2312
// as "{unicode, gb}," lines sorted by code point (gb("...") texts and the codec), and GB2312
// to Unicode as one code point per 94 x 94 position, row by row, 0 where none.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tablefile.h"

using tablefile::append;
using tablefile::convert;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gbtable ENCODE-OUTPUT DECODE-OUTPUT\n");
        return 2;
    }
    iconv_t encode = iconv_open("GB2312", "UTF-32LE");
    iconv_t decode = iconv_open("UTF-32LE", "GB2312");
    if (encode == reinterpret_cast<iconv_t>(-1) || decode == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open");
        return 1;
    }
    // Every code point past ASCII that iconv turns into one two-byte character. (It swallows
    // the tag characters U+E0000-E007F without output: they are no GB2312 character.)
    std::vector<char> encodetext;
    for (uint32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const uint8_t in[4] = {uint8_t(cp), uint8_t(cp >> 8), uint8_t(cp >> 16), 0};
        const std::vector<uint8_t> gb = convert(encode, in, 4);
        if (gb.size() == 2) append(encodetext, "{0x%X, 0x%X},\n", cp, unsigned(gb[0] << 8 | gb[1]));
    }
    std::vector<char> decodetext;
    for (int first = 0xA1; first <= 0xFE; ++first)
        for (int second = 0xA1; second <= 0xFE; ++second) {
            const uint8_t in[2] = {uint8_t(first), uint8_t(second)};
            const std::vector<uint8_t> u = convert(decode, in, 2);
            append(decodetext, second == 0xFE ? "0x%X,\n" : "0x%X, ", tablefile::codepoint(u));
        }
    iconv_close(encode);
    iconv_close(decode);
    return tablefile::write(argv[1], encodetext) && tablefile::write(argv[2], decodetext) ? 0 : 1;
}
