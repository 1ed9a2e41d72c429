// GB2312 characters and Unicode code points, both ways, from tables made at build time from
// glibc's iconv: the same answers with or without an iconv at run time.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codec {

// A GB2312 character as its two EUC-CN bytes, each A1h-FEh.
struct gbpair {
    uint8_t first, second;
    friend bool operator==(const gbpair&, const gbpair&) = default;
};

// nullopt for a code point with no GB2312 character (ASCII included: it stays one byte).
std::optional<gbpair> togb2312(char32_t codepoint);
// nullopt for two bytes that are no GB2312 character.
std::optional<char32_t> fromgb2312(uint8_t first, uint8_t second);

// Whole texts between UTF-8 and GB2312 (EUC-CN: ASCII as one byte, every other character as
// its two bytes); nullopt when the text has no exact form in the other encoding.
std::optional<std::string> utf8togb(std::string_view utf8);
std::optional<std::string> gbtoutf8(std::string_view gb);

}  // namespace codec
