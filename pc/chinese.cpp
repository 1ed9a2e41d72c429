// The resident Chinese system: its installation check (interrupt 2Fh, AX = DB00h) and the
// 16 x 16 glyph service (interrupt 7Fh), with glyphs taken from GNU Unifont.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/devices.h"
#include "pc/gbcodec.h"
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

// Every GB2312 pair's code point, worked out once: which Unifont lines matter, and where
// their glyphs go.
const std::unordered_multimap<char32_t, int>& gbslots() {
    static const auto slots = [] {
        std::unordered_multimap<char32_t, int> m;
        for (int row = 0; row < GB_ROWS; ++row)
            for (int col = 0; col < GB_COLUMNS; ++col)
                if (auto cp = gbcodepoint(uint8_t(0xA1 + row), uint8_t(0xA1 + col)))
                    m.emplace(*cp, row * GB_COLUMNS + col);
        return m;
    }();
    return slots;
}

int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One "CODE:BITMAP" line; false for anything that is not a glyph 8 or 16 pixels wide.
bool parseline(std::string_view line, char32_t& cp, glyphrecord& record) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon > 6) return false;
    cp = 0;
    for (size_t i = 0; i < colon; ++i) {
        int d = hexdigit(line[i]);
        if (d < 0) return false;
        cp = cp << 4 | char32_t(d);
    }
    std::string_view bits = line.substr(colon + 1);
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

std::shared_ptr<const glyphtable> parse(std::string_view text) {
    auto table = std::make_shared<glyphtable>(GB_ROWS * GB_COLUMNS);
    const auto& slots = gbslots();
    std::string_view rest(text);
    glyphrecord record;
    char32_t cp;
    size_t glyphs = 0;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!parseline(line, cp, record)) continue;
        ++glyphs;
        auto [first, last] = slots.equal_range(cp);
        for (auto it = first; it != last; ++it) (*table)[size_t(it->second)] = record;
    }
    if (glyphs == 0) return nullptr;  // no font at all: not resident
    return table;
}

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

// The whole file, read from a descriptor already open.
std::optional<std::string> readall(int fd) {
    std::string text;
    if (!eachpiece(fd, [&](std::string_view piece) { return text.append(piece), true; }))
        return std::nullopt;
    return text;
}

// Whether an open file holds exactly these bytes, compared a piece at a time, so that a
// power-on that finds the font of the last one makes nothing large.
bool holds(int fd, std::string_view bytes) {
    return eachpiece(fd, [&](std::string_view piece) {
               if (bytes.substr(0, piece.size()) != piece) return false;
               bytes.remove_prefix(piece.size());
               return true;
           }) &&
           bytes.empty();
}

struct chinesestate {
    std::string font;                          // the font file's bytes, read at power-on
    std::shared_ptr<const glyphtable> glyphs;  // parsed from them; null: not resident
};
chinesestate chinese;

}  // namespace

void resetchinese(const std::string& unifont) {
    // Opened first, so that a FIFO or a device never holds the PC up, and read from that open
    // file, so that nothing can be swapped in between.
    const int fd = openregular(unifont.c_str(), O_RDONLY);
    if (fd < 0) {
        chinese = {};
        return;
    }
    // Parsing is the slow part, so the glyphs of the last power-on stay when the file holds
    // the very same bytes; another font, or the same file rewritten, is read and parsed afresh.
    if (!chinese.glyphs || !holds(fd, chinese.font)) {
        std::optional<std::string> font;
        if (::lseek(fd, 0, SEEK_SET) == 0) font = readall(fd);
        chinese = {};
        if (font) {
            chinese.glyphs = parse(*font);
            chinese.font = std::move(*font);
        }
    }
    ::close(fd);
}

void multiplexservice(regpack& r) {
    if (r.ax.x == CHINESE_CHECK && chinese.glyphs) r.bx.x = CHINESE_ANSWER;
}

namespace {

const glyphrecord* glyphof(uint8_t first, uint8_t second) {
    int row = first - 0xA1, col = second - 0xA1;
    if (!chinese.glyphs || row < 0 || row >= GB_ROWS || col < 0 || col >= GB_COLUMNS) return nullptr;
    return &(*chinese.glyphs)[size_t(row * GB_COLUMNS + col)];
}

}  // namespace

void chineseservice(regpack& r) {
    if (!chinese.glyphs) return;  // nothing resident answers this vector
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
