// Writes the Unicode to GB2312 table that gb("...") texts are compiled with,
// one "{unicode, gb}," line per character, sorted by code point, from glibc's iconv.
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gbtable OUTPUT\n");
        return 2;
    }
    iconv_t cd = iconv_open("UTF-32LE", "GB2312");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open");
        return 1;
    }
    std::vector<std::pair<uint32_t, uint16_t>> pairs;
    for (int b1 = 0xA1; b1 <= 0xFE; ++b1)
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            char in[2] = {static_cast<char>(b1), static_cast<char>(b2)};
            uint32_t out = 0;
            char* ip = in;
            char* op = reinterpret_cast<char*>(&out);
            size_t il = 2, ol = 4;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == 0)
                pairs.emplace_back(out, static_cast<uint16_t>(b1 << 8 | b2));
        }
    iconv_close(cd);
    std::sort(pairs.begin(), pairs.end());
    FILE* f = std::fopen(argv[1], "w");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    for (auto& [u, g] : pairs) std::fprintf(f, "{0x%X, 0x%X},\n", u, g);
    return std::fclose(f) == 0 ? 0 : 1;
}
