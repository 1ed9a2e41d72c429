// Where the catalog lies: share/locale relative to the installed programs, else the build's;
// in the browser, the .mo the page hands over, looked up here.
#include "i18n/i18n.h"

#include <langinfo.h>

#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace i18n {

void start(bool messagesonly) {
    std::setlocale(LC_ALL, "");
#if !defined(__EMSCRIPTEN__) && defined(VELMORIN_GETTEXT)
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path folder = VELMORIN_BUILDLOCALE;
    if (!error) {
        const std::filesystem::path installed = self.parent_path() / VELMORIN_LOCALE_RELATIVE;
        if (std::filesystem::is_directory(installed, error)) folder = installed.lexically_normal();
    }
    bindtextdomain("velmorin", folder.c_str());
    textdomain("velmorin");
    if (messagesonly) {
        bind_textdomain_codeset("velmorin", nl_langinfo(CODESET));
        std::setlocale(LC_ALL, "C");
        std::setlocale(LC_MESSAGES, "");
    }
#else
    (void)messagesonly;
#endif
}

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string out(size > 0 ? size_t(size) : 0, '\0');
    if (size > 0) std::vsnprintf(out.data(), out.size() + 1, pattern, again);
    va_end(again);
    return out;
}

}  // namespace i18n

#if defined(__EMSCRIPTEN__)
namespace i18n {

namespace {
// The .mo file's bytes: a magic word, a revision, the count of messages, then the offsets of two
// tables of (length, offset) pairs, the ids' and their translations', each string ending in NUL.
std::string catalog;

uint32_t word(size_t at) {
    uint32_t w = 0;
    if (at + 4 <= catalog.size()) std::memcpy(&w, catalog.data() + at, 4);
    return w;
}
const char* string(uint32_t table, uint32_t k) {
    const uint32_t length = word(table + 8 * k), at = word(table + 8 * k + 4);
    return at < catalog.size() && length < catalog.size() - at ? catalog.data() + at : "";
}
}  // namespace

const char* translate(const char* id) {
    const uint32_t count = word(8), ids = word(12), texts = word(16);
    for (uint32_t k = 0; k < count; ++k)
        if (std::strcmp(string(ids, k), id) == 0) return *string(texts, k) ? string(texts, k) : id;
    return id;
}

// A few dozen messages: looked up one by one.
void usecatalog(std::string_view mo) {
    catalog.assign(mo);
    catalog.push_back('\0');
    if (word(0) != 0x950412de) catalog.clear();
}

}  // namespace i18n
#endif
