// Where the catalog lies: share/locale relative to the installed programs, else the build's.
#include "i18n/i18n.h"

#include <langinfo.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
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
