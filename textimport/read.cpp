// Reading a file's bytes into code points: by its byte-order mark, or by which encoding it is
// valid in, or as the player named it; a binary file is told apart before anything else.
#include "textimport/read.h"

#include <cstdint>
#include <cstdio>

#include "codec/utf8.h"
#include "i18n/i18n.h"
#include "textimport/gb18030.h"

namespace textimport {
namespace {

// Two upper-case hex digits and an h, so 0x0A gives "0Ah"; the four bytes with the closing null
// fit the buffer.
std::string hexbyte(uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", b);
    return text;
}

// Control characters other than the layout ones mark a binary file; a Ctrl-Z may end a text,
// as DOS editors wrote it.
bool binarycontrol(char32_t c, bool last) {
    if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return false;
    if (c == 0x1A && last) return false;
    // Values from 0x80 up pass, so the lead and trail bytes of multi-byte characters survive a
    // scan made byte by byte.
    return c < 0x20 || c == 0x7F;
}

// One way of reading the bytes into code points, stopping at the first sequence it cannot read.
struct attempt {
    // On failure this keeps what was read before the bad sequence, from which place() works out
    // the line and column.
    std::u32string text;
    bool whole = true;
    // Counts bytes, not characters, and means something only when whole is false.
    size_t badoffset = 0;
    gbset widest = gbset::one;
};

attempt readutf8(std::string_view bytes) {
    attempt a;
    for (size_t at = 0; at < bytes.size();) {
        const codec::utf8char c = codec::decodeutf8(bytes.substr(at));
        if (!c.codepoint) return a.whole = false, a.badoffset = at, a;
        a.text += *c.codepoint;
        at += c.length;
    }
    return a;
}

attempt readgb18030(std::string_view bytes) {
    attempt a;
    for (size_t at = 0; at < bytes.size();) {
        const gbchar c = decodegb18030(bytes.substr(at));
        if (!c.codepoint) return a.whole = false, a.badoffset = at, a;
        a.text += *c.codepoint;
        // Relies on gbset's enumerators running from the narrowest set to the widest; one
        // character of a wider set raises the whole text's.
        if (c.set > a.widest) a.widest = c.set;
        at += c.length;
    }
    return a;
}

attempt readutf16(std::string_view bytes, bool bigendian) {
    attempt a;
    const auto unit = [&](size_t at) {
        // The casts keep a byte such as FFh from turning negative where char is signed, which
        // would spoil the shift and the or.
        const auto b0 = uint8_t(bytes[at]), b1 = uint8_t(bytes[at + 1]);
        return char32_t(bigendian ? b0 << 8 | b1 : b1 << 8 | b0);
    };
    size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const char32_t u = unit(at);
        if (u >= 0xD800 && u <= 0xDBFF && at + 3 < bytes.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83Dh DE00h gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                a.text += 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                // Skips the low half; the loop's own step skips the high one.
                at += 2;
                continue;
            }
        }
        // What gets here is a low half without a high one before it, or a high half that no low
        // one follows, the end of the bytes included.
        if (u >= 0xD800 && u <= 0xDFFF) return a.whole = false, a.badoffset = at, a;
        a.text += u;
    }
    if (at < bytes.size()) a.whole = false, a.badoffset = at;
    return a;
}

// The line and column of the character after the text read so far: only ever counted for a
// message.
std::string place(const std::u32string& before) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < before.size(); ++i) {
        const char32_t c = before[i];
        if (c == '\n' && i > 0 && before[i - 1] == '\r') continue;
        if (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029) {
            ++line, column = 1;
        } else {
            ++column;
        }
    }
    return i18n::format(_("line %zu, column %zu"), line, column);
}

// Only for an attempt that failed on these same bytes: badoffset must index one of them.
std::string badbyte(const attempt& a, std::string_view bytes) {
    return i18n::format(_("byte %s at %s"), hexbyte(uint8_t(bytes[a.badoffset])).c_str(), place(a.text).c_str());
}

encoding gbencoding(gbset widest) {
    return widest == gbset::gb18030 ? encoding::gb18030 : widest == gbset::gbk ? encoding::gbk : encoding::gb2312;
}

}  // namespace

std::string codepoint(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(c));
    return text;
}

// Byte-order mark first, then control characters, then decoding. Every early return leaves ok
// false with a message, and read may already be set by then, so ok is what a caller must test.
reading readtext(std::string_view bytes, source from) {
    reading r;
    const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    bool utf16 = from == source::utf16le || from == source::utf16be;
    bool bigendian = from == source::utf16be;
    // A mark counts only where the named source agrees with it; otherwise its bytes stay in and
    // are decoded like the rest. Once it is removed, the offsets and places in messages count from
    // the byte after it.
    if (starts("\xEF\xBB\xBF") && (from == source::detect || from == source::utf8)) {
        from = source::utf8;
        r.read = encoding::utf8bom;
        bytes.remove_prefix(3);
    } else if ((starts("\xFF\xFE") && (from == source::detect || from == source::utf16 || from == source::utf16le)) ||
               (starts("\xFE\xFF") && (from == source::detect || from == source::utf16 || from == source::utf16be))) {
        utf16 = true;
        bigendian = starts("\xFE\xFF");
        bytes.remove_prefix(2);
    } else if (from == source::utf16) {
        r.messages.push_back(_("no byte-order mark to tell UTF-16LE from UTF-16BE"));
        return r;
    }

    if (utf16) {
        const attempt a = readutf16(bytes, bigendian);
        r.read = bigendian ? encoding::utf16be : encoding::utf16le;
        if (!a.whole) {
            // Only a lone last byte satisfies this, since a bad surrogate has two bytes from its
            // offset on: in 41h 00h 42h the offset is 2 and the size 3.
            r.messages.push_back(a.badoffset + 1 == bytes.size()
                                     ? _("the file ends inside a UTF-16 character")
                                     : i18n::format(_("%s: half a UTF-16 surrogate pair"), place(a.text).c_str()));
            return r;
        }
        // Checked after decoding, unlike the other encodings, because plain Latin letters in
        // UTF-16 contain zero bytes that a byte scan would take for controls.
        for (size_t i = 0; i < a.text.size(); ++i) {
            if (binarycontrol(a.text[i], i + 1 == a.text.size())) {
                r.messages.push_back(i18n::format(_("not a text file (%s at %s)"), codepoint(a.text[i]).c_str(),
                                                  place(a.text.substr(0, i)).c_str()));
                return r;
            }
        }
        r.text = a.text;
    } else {
        // Bytes can be checked before decoding here: neither UTF-8 nor GB18030 uses a control
        // value inside a longer character.
        for (size_t at = 0; at < bytes.size(); ++at) {
            if (binarycontrol(uint8_t(bytes[at]), at + 1 == bytes.size())) {
                r.messages.push_back(
                    i18n::format(_("not a text file (byte %s at offset %zu)"), hexbyte(uint8_t(bytes[at])).c_str(), at));
                return r;
            }
        }
        if (from == source::detect) {
            // UTF-8 goes first because its strict form seldom fits GB text by chance, while
            // GB18030 accepts many UTF-8 sequences. Pure ASCII therefore reports as UTF-8.
            const attempt utf8 = readutf8(bytes);
            if (utf8.whole) {
                r.text = utf8.text;
                r.read = encoding::utf8;
            } else {
                const attempt gb = readgb18030(bytes);
                if (!gb.whole) {
                    r.messages.push_back(i18n::format(_("its encoding is neither UTF-8 (%s) nor GB18030 (%s)"),
                                                      badbyte(utf8, bytes).c_str(), badbyte(gb, bytes).c_str()));
                    r.undetected = true;
                    return r;
                }
                r.text = gb.text;
                r.read = gbencoding(gb.widest);
            }
        } else {
            const bool gb = from == source::gb18030;
            // Only gb18030 and utf8 are left as sources here, the latter perhaps set by the mark
            // above.
            const attempt a = gb ? readgb18030(bytes) : readutf8(bytes);
            if (!a.whole) {
                r.messages.push_back(i18n::format(gb ? _("%s: byte %s starts no GB18030 character") : _("%s: byte %s is not UTF-8"),
                                                  place(a.text).c_str(), hexbyte(uint8_t(bytes[a.badoffset])).c_str()));
                return r;
            }
            r.text = a.text;
            // For UTF-8, read keeps its default or the utf8bom set with the mark.
            if (gb) r.read = gbencoding(a.widest);
        }
    }

    // One Ctrl-Z at most can be left, at the very end, as binarycontrol refuses it elsewhere. The
    // empty test must come first, since back() needs a character; an empty file succeeds with
    // empty text.
    if (!r.text.empty() && r.text.back() == 0x1A) r.text.pop_back();
    r.ok = true;
    return r;
}

}  // namespace textimport
