// What the build-time table generators share: one conversion through glibc's iconv, and the
// generated text gathered in memory and written at once.
#pragma once
#include <iconv.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tablefile {

// The bytes iconv gave for the input, or none when it refused.
inline std::vector<uint8_t> convert(iconv_t cd, const void* in, size_t length) {
    char buffer[16];
    char* ip = const_cast<char*>(static_cast<const char*>(in));
    char* op = buffer;
    size_t il = length, ol = sizeof buffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0) return {};
    return std::vector<uint8_t>(buffer, op);
}

// The one code point a conversion into UTF-32LE gave, 0 for none or more.
inline uint32_t codepoint(const std::vector<uint8_t>& u) {
    return u.size() == 4 ? uint32_t(u[0] | u[1] << 8 | u[2] << 16 | u[3] << 24) : 0;
}

__attribute__((format(printf, 2, 3))) inline void append(std::vector<char>& text, const char* format, ...) {
    char line[64];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text.insert(text.end(), line, line + n);
}

inline bool write(const char* path, const std::vector<char>& text) {
    FILE* f = std::fopen(path, "w");
    if (!f) {
        std::perror(path);
        return false;
    }
    std::fwrite(text.data(), 1, text.size(), f);
    return std::fclose(f) == 0;
}

}  // namespace tablefile
