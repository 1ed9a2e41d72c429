// Writes the GB18030 decoding tables as glibc's iconv gives them, for reading GBK and GB18030
// texts without an iconv at run time: every two-byte code (lead 81h-FEh, trail 40h-7Eh and
// 80h-FEh) as one code point per position, row by row, 0 where none; and the four-byte codes
// of the Basic Multilingual Plane as "{index, codepoint, count}," runs, where index counts the
// four-byte codes from 81 30 81 30 on. The four-byte codes past the plane follow one formula
// and are not tabled.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/tablefile.h"

namespace {

// The one code point iconv gave for the code, 0 when it refused or gave more.
uint32_t decode(iconv_t cd, const uint8_t* in, size_t length) {
    return tablefile::codepoint(tablefile::convert(cd, in, length));
}

}  // namespace

using tablefile::append;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gb18030table TWO-BYTE-OUTPUT FOUR-BYTE-OUTPUT\n");
        return 2;
    }
    iconv_t cd = iconv_open("UTF-32LE", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open");
        return 1;
    }
    std::vector<char> two;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const uint8_t in[2] = {uint8_t(lead), uint8_t(trail)};
            append(two, trail == 0xFE ? "0x%X,\n" : "0x%X, ", decode(cd, in, 2));
        }
    }
    // The plane's four-byte codes lie in 81 30 81 30 - 84 39 FE 39; runs where the code point
    // goes up with the index are kept as one.
    std::vector<char> four;
    uint32_t start = 0, first = 0, count = 0;
    for (uint32_t index = 0; index < 4 * 10 * 126 * 10; ++index) {
        const uint8_t in[4] = {uint8_t(0x81 + index / 12600), uint8_t(0x30 + index / 1260 % 10),
                               uint8_t(0x81 + index / 10 % 126), uint8_t(0x30 + index % 10)};
        const uint32_t cp = decode(cd, in, 4);
        if (cp != 0 && cp <= 0xFFFF && count > 0 && index == start + count && cp == first + count) {
            ++count;
            continue;
        }
        if (count > 0) append(four, "{%u, 0x%X, %u},\n", start, first, count);
        count = 0;
        if (cp != 0 && cp <= 0xFFFF) start = index, first = cp, count = 1;
    }
    if (count > 0) append(four, "{%u, 0x%X, %u},\n", start, first, count);
    iconv_close(cd);
    return tablefile::write(argv[1], two) && tablefile::write(argv[2], four) ? 0 : 1;
}
