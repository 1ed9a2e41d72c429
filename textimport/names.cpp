// Names of practice texts: a plain file in the play folder, never a path out of it or a
// hidden file, listed by the game in GB2312 within its 80-byte names.
#include <cctype>
#include <cstdint>

#include "codec/gb2312.h"
#include "codec/utf8.h"
#include "i18n/i18n.h"
#include "textimport/read.h"
#include "textimport/textimport.h"

namespace textimport {
namespace {

constexpr size_t NAME_LIMIT = 79 - 3;  // the game's names hold 79 bytes, ".qv" included

bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029; }

textname refused(std::string why) {
    textname t;
    t.refusal = std::move(why);
    return t;
}

}  // namespace

// A trailing ".qv" is taken as said twice. The variant forms map as in a text, so that "·" in a
// name is listed as the game's own middle dot.
textname nametext(std::string_view name) {
    if (name.size() > 3 && (name.substr(name.size() - 3) == ".qv" || name.substr(name.size() - 3) == ".QV"))
        name.remove_suffix(3);
    if (name.empty()) return refused(_("the name is empty"));
    if (name.front() == '.') return refused(_("the name begins with a dot"));
    if (name.find("..") != std::string_view::npos) return refused(_("the name holds \"..\""));
    if (name.find_first_of("/\\:") != std::string_view::npos) return refused(_("the name holds a slash or a colon"));
    textname t;
    for (std::string_view rest = name; !rest.empty();) {
        const codec::utf8char c = codec::decodeutf8(rest);
        if (!c.codepoint) return refused(_("the name is not UTF-8"));
        if (control(*c.codepoint)) return refused(_("the name holds a control character"));
        rest.remove_prefix(c.length);
        for (const char32_t g : gbform(*c.codepoint)) {
            if (g < 0x80) {
                ++t.gbbytes;
            } else if (codec::togb2312(g)) {
                t.gbbytes += 2;
            } else {
                std::string character;
                codec::appendutf8(character, *c.codepoint);
                return refused(i18n::format(_("the name holds %s, which GB2312 does not have"), character.c_str()));
            }
            codec::appendutf8(t.file, g);
        }
    }
    if (t.gbbytes > NAME_LIMIT)
        return refused(i18n::format(_("the name is %zu bytes long in GB2312, more than the game's %zu"), t.gbbytes,
                                    NAME_LIMIT));
    t.file += ".qv";
    return t;
}

std::optional<std::string> listedname(std::string_view file) {
    if (file.empty() || file.front() == '.') return std::nullopt;
    const std::string name = codec::utf8togb(file).value_or(std::string(file));
    if (name.size() <= 3 || name.size() > 79) return std::nullopt;
    std::string extension = name.substr(name.size() - 3);
    for (char& c : extension) c = char(std::tolower(uint8_t(c)));
    if (extension != ".qv") return std::nullopt;
    return name;
}

}  // namespace textimport
