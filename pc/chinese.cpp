// The resident Chinese system: its installation check (interrupt 2Fh, AX = DB00h) and the
// 16 x 16 glyph service (interrupt 7Fh), with glyphs taken from GNU Unifont when first asked.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/devices.h"
#include "codec/gb2312.h"
#include "pc/hostfile.h"
#include "pc/memory.h"
#include "pc/widen.h"

namespace pc {
namespace {

constexpr uint16_t CHINESE_CHECK = 0xDB00;
constexpr uint16_t CHINESE_ANSWER = 0x5450;
constexpr uint16_t CHINESE_RECORDSEGMENT = 0x9000;  // where the service leaves each record
constexpr int GB_ROWS = 94, GB_COLUMNS = 94;
constexpr size_t RECORD_BYTES = 32;

using glyphrecord = std::array<uint8_t, RECORD_BYTES>;
using glyphtable = std::vector<glyphrecord>;  // GB_ROWS x GB_COLUMNS, blank where none

// Every GB2312 pair's code point and its slot, sorted by code point, worked out once: which
// Unifont lines matter, and where their glyphs go.
const std::vector<std::pair<char32_t, int>>& gbslots() {
    static const auto slots = [] {
        std::vector<std::pair<char32_t, int>> v;
        for (int row = 0; row < GB_ROWS; ++row)
            for (int col = 0; col < GB_COLUMNS; ++col)
                if (auto cp = codec::fromgb2312(uint8_t(0xA1 + row), uint8_t(0xA1 + col)))
                    v.emplace_back(*cp, row * GB_COLUMNS + col);
        std::sort(v.begin(), v.end());
        return v;
    }();
    return slots;
}

int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The code point before the colon of a line that looks like a glyph: hex digits, a colon
// and 32 or 64 characters after it (checked by parsebitmap()).
std::optional<char32_t> linecodepoint(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon > 6) return std::nullopt;
    char32_t cp = 0;
    for (size_t i = 0; i < colon; ++i) {
        const int d = hexdigit(line[i]);
        if (d < 0) return std::nullopt;
        cp = cp << 4 | char32_t(d);
    }
    return cp;
}

// The bitmap after a glyph line's colon; false for anything that is not a glyph 8 or 16
// pixels wide.
bool parsebitmap(char32_t cp, std::string_view bits, glyphrecord& record) {
    if (bits.size() != 32 && bits.size() != 64) return false;
    uint8_t bytes[32] = {};
    for (size_t i = 0; i < bits.size() / 2; ++i) {
        int hi = hexdigit(bits[2 * i]), lo = hexdigit(bits[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = uint8_t(hi << 4 | lo);
    }
    record.fill(0);
    if (bits.size() == 64) {
        std::copy(bytes, bytes + 32, record.begin());
    } else {
        for (int r = 0; r < 16; ++r) {
            uint16_t row = widenrow(cp, bytes[r]);
            record[size_t(2 * r)] = uint8_t(row >> 8);
            record[size_t(2 * r + 1)] = uint8_t(row);
        }
    }
    return true;
}

// Glyphs from the font's lines. Only lines of GB2312 characters are decoded, once one line has
// shown that this is a font at all; a file without a single glyph gives none.
class fontparser {
public:
    void line(std::string_view text) {
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
        const auto cp = linecodepoint(text);
        if (!cp) return;
        const auto& slots = gbslots();
        const auto [first, last] = std::equal_range(slots.begin(), slots.end(), std::pair<char32_t, int>(*cp, 0),
                                                    [](const auto& a, const auto& b) { return a.first < b.first; });
        if (first == last && font_) return;
        glyphrecord record;
        if (!parsebitmap(*cp, text.substr(text.find(':') + 1), record)) return;
        font_ = true;
        for (auto it = first; it != last; ++it) (*table_)[size_t(it->second)] = record;
    }
    std::unique_ptr<const glyphtable> result() {
        if (!font_) return nullptr;  // no font at all: not resident
        return std::move(table_);
    }

private:
    std::unique_ptr<glyphtable> table_ = std::make_unique<glyphtable>(GB_ROWS * GB_COLUMNS);
    bool font_ = false;
};

// Hands each piece of an open file, from where it stands, to take() until the end, a read
// error (false) or take() returning false.
template <class Take>
bool eachpiece(int fd, Take take) {
    char piece[65536];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!take(std::string_view(piece, size_t(got)))) return false;
    }
}

// The glyphs of an open font file, read a piece at a time; null when it holds none or a read
// fails.
std::unique_ptr<const glyphtable> parsefont(int fd) {
    fontparser parser;
    std::string carry;  // a line that runs on into the next piece
    const bool read = eachpiece(fd, [&](std::string_view piece) {
        for (size_t end; (end = piece.find('\n')) != std::string_view::npos; piece.remove_prefix(end + 1)) {
            if (carry.empty()) {
                parser.line(piece.substr(0, end));
            } else {
                carry.append(piece.substr(0, end));
                parser.line(carry);
                carry.clear();
            }
        }
        carry.append(piece);
        return true;
    });
    if (!read) return nullptr;
    if (!carry.empty()) parser.line(carry);
    return parser.result();
}

// The font is opened at power-on, so that a FIFO or a device never holds the PC up and nothing
// can be swapped in later, and read from that open file when the system is first asked.
struct chinesestate {
    int fd = -1;                                // the font, until it is read
    std::unique_ptr<const glyphtable> glyphs;  // null: not resident
};
chinesestate chinese;

const glyphtable* glyphs() {
    if (chinese.fd >= 0) {
        chinese.glyphs = parsefont(chinese.fd);
        ::close(chinese.fd);
        chinese.fd = -1;
    }
    return chinese.glyphs.get();
}

}  // namespace

void resetchinese(const std::string& unifont) {
    if (chinese.fd >= 0) ::close(chinese.fd);
    chinese = {};
    chinese.fd = openregular(unifont.c_str(), O_RDONLY);
}

void multiplexservice(regpack& r) {
    if (r.ax.x == CHINESE_CHECK && glyphs()) r.bx.x = CHINESE_ANSWER;
}

namespace {

const glyphrecord* glyphof(uint8_t first, uint8_t second) {
    int row = first - 0xA1, col = second - 0xA1;
    const glyphtable* table = glyphs();
    if (!table || row < 0 || row >= GB_ROWS || col < 0 || col >= GB_COLUMNS) return nullptr;
    return &(*table)[size_t(row * GB_COLUMNS + col)];
}

}  // namespace

void chineseservice(regpack& r) {
    if (!glyphs()) return;  // nothing resident answers this vector
    static const glyphrecord blank{};
    const glyphrecord* record = glyphof(r.dx.hi(), r.dx.lo());
    copytomemory(linear(CHINESE_RECORDSEGMENT, 0), (record ? record : &blank)->data(), RECORD_BYTES);
    r.dx.x = CHINESE_RECORDSEGMENT;
}

bool chineseglyph(uint8_t first, uint8_t second, uint8_t glyph[32]) {
    const glyphrecord* record = glyphof(first, second);
    if (!record) return false;
    std::copy(record->begin(), record->end(), glyph);
    return true;
}

}  // namespace pc
