// Conversions between the host's UTF-8 and the PC's GB2312 (EUC-CN: ASCII as one byte, every
// other character as its two bytes), through the shared codec.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// nullopt when the text has no exact form in the other encoding.
std::optional<std::string> utf8togb(std::string_view utf8);
std::optional<std::string> gbtoutf8(std::string_view gb);

// The Unicode code point of one GB2312 character, nullopt for a pair that is none.
std::optional<char32_t> gbcodepoint(uint8_t first, uint8_t second);

}  // namespace pc
