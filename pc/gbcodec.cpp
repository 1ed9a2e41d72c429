// GB2312 <-> UTF-8 with iconv; one converter per direction and thread, opened once.
#include "pc/gbcodec.h"

#include <iconv.h>

#include <cerrno>

namespace pc {
namespace {

class converter {
public:
    converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~converter() {
        if (cd_ != invalid()) iconv_close(cd_);
    }
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;

    std::optional<std::string> operator()(std::string_view in) {
        if (cd_ == invalid()) return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(in.size() * 4 + 8, '\0');
        char* src = const_cast<char*>(in.data());
        size_t srcleft = in.size();
        char* dst = out.data();
        size_t dstleft = out.size();
        if (iconv(cd_, &src, &srcleft, &dst, &dstleft) == size_t(-1)) return std::nullopt;
        if (iconv(cd_, nullptr, nullptr, &dst, &dstleft) == size_t(-1)) return std::nullopt;
        out.resize(out.size() - dstleft);
        return out;
    }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_;
};

}  // namespace

std::optional<std::string> utf8togb(std::string_view utf8) {
    thread_local converter convert("GB2312", "UTF-8");
    return convert(utf8);
}

std::optional<std::string> gbtoutf8(std::string_view gb) {
    thread_local converter convert("UTF-8", "GB2312");
    return convert(gb);
}

std::optional<char32_t> gbcodepoint(uint8_t first, uint8_t second) {
    if (first < 0xA1 || second < 0xA1 || first == 0xFF || second == 0xFF) return std::nullopt;
    const char pair[2] = {char(first), char(second)};
    auto utf8 = gbtoutf8(std::string_view(pair, 2));
    if (!utf8 || utf8->empty()) return std::nullopt;
    // Decode the one character iconv gave back.
    auto b = reinterpret_cast<const uint8_t*>(utf8->data());
    size_t n = utf8->size();
    if (b[0] < 0x80) return n == 1 ? std::optional<char32_t>(b[0]) : std::nullopt;
    int extra = b[0] >= 0xF0 ? 3 : b[0] >= 0xE0 ? 2 : 1;
    if (n != size_t(extra) + 1) return std::nullopt;
    char32_t cp = b[0] & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) cp = cp << 6 | (b[i] & 0x3F);
    return cp;
}

}  // namespace pc
