// GB2312 texts written as Chinese in the source: gb("测试") is turned into its GB2312
// bytes while compiling, the same with every compiler.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gbdetail {
struct gbpair {
    uint32_t unicode;
    uint16_t gb;
};
inline constexpr gbpair table[] = {
#include "gbtable.inc"
};

constexpr uint16_t lookup(uint32_t cp) {
    size_t lo = 0, hi = sizeof(table) / sizeof(table[0]);
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (table[mid].unicode < cp) lo = mid + 1;
        else hi = mid;
    }
    if (lo == sizeof(table) / sizeof(table[0]) || table[lo].unicode != cp)
        throw "character has no GB2312 form";  // stops the compile
    return table[lo].gb;
}
}  // namespace gbdetail

template <size_t N>
struct gbtext {
    char s[N] = {};  // zero-terminated GB2312 bytes; never longer than the UTF-8 source
    constexpr operator const char*() const { return s; }
    constexpr size_t size() const {
        size_t n = 0;
        while (s[n]) ++n;
        return n;
    }
};

template <size_t N>
consteval gbtext<N> gb(const char (&utf8)[N]) {
    gbtext<N> out;
    size_t o = 0;
    for (size_t i = 0; i + 1 < N;) {
        auto b = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        size_t len;
        if (b < 0x80) { cp = b; len = 1; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1Fu; len = 2; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0Fu; len = 3; }
        else { cp = b & 0x07u; len = 4; }
        for (size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        i += len;
        if (cp < 0x80) {
            out.s[o++] = static_cast<char>(cp);
        } else {
            uint16_t g = gbdetail::lookup(cp);
            out.s[o++] = static_cast<char>(g >> 8);
            out.s[o++] = static_cast<char>(g & 0xFF);
        }
    }
    return out;
}
