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
#include <unordered_map>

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
std::unordered_map<std::string, std::string> catalog;

uint32_t word(std::string_view mo, size_t at, bool swapped) {
    if (at + 4 > mo.size()) return 0;
    uint32_t w;
    std::memcpy(&w, mo.data() + at, 4);
    return swapped ? __builtin_bswap32(w) : w;
}
}  // namespace

const char* translate(const char* id) {
    const auto found = catalog.find(id);
    return found == catalog.end() ? id : found->second.c_str();
}

// The .mo layout: a magic word, a revision, the count, then the offsets of two tables of
// (length, offset) pairs, the ids' and their translations'.
void usecatalog(std::string_view mo) {
    catalog.clear();
    const uint32_t magic = word(mo, 0, false);
    if (magic != 0x950412de && magic != 0xde120495) return;
    const bool swapped = magic != 0x950412de;
    const uint32_t count = word(mo, 8, swapped), ids = word(mo, 12, swapped), texts = word(mo, 16, swapped);
    const auto string = [&](uint32_t table, uint32_t k) {
        const uint32_t length = word(mo, table + 8 * k, swapped), at = word(mo, table + 8 * k + 4, swapped);
        return at <= mo.size() && length <= mo.size() - at ? mo.substr(at, length) : std::string_view();
    };
    for (uint32_t k = 0; k < count; ++k) {
        const std::string_view id = string(ids, k), text = string(texts, k);
        if (!id.empty() && !text.empty()) catalog.emplace(id, text);
    }
}

}  // namespace i18n
#endif
