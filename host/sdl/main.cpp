// velmorin-uc and velmorin-hz on the desktop: the program in an SDL2 window, with the built-in
// input method on the data the launcher names; or one part of velmorin --check.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "host/sdl/check.h"
#include "i18n/i18n.h"
#include "host/sdl/sdlhost.h"
#include "shell/entry.h"

// The build switch the program's libraries hand on to the programs that link them.
#ifdef VELMORIN_HZ
constexpr const char* PROGRAM = "velmorin-hz";
#else
constexpr const char* PROGRAM = "velmorin-uc";
#endif

namespace {

int usage(const char* wrong) {
    std::fprintf(stderr,
                 _("%s: unknown argument %s\nusage: %s [--ime | --ime=pinyin | --ime=wubi] [--figures | --no-figures] "
                   "[--ime-data=DIR]\n       %s [--ime-data=DIR] --check=font|librime|ime|display\n"),
                 PROGRAM, wrong, PROGRAM, PROGRAM);
    return 64;
}

// One part of velmorin --check: its line, and its status. Nothing else runs, and the play
// folder (the working directory) is only read.
int check(const std::string_view part, const std::string& imedata) {
    host::checked result;
    if (part == "font") {
        // Each build's own glyphs: the font file in the play folder, or the Chinese system's.
#ifdef VELMORIN_HZ
        result = host::checkhzk16("hzk16");
#else
        result = host::checkunifont(VELMORIN_UNIFONT);
#endif
    } else if (part == "librime") {
        result = host::checklibrime(ime::rime());
    } else if (part == "ime") {
        result = host::checkime(ime::rime(), imedata);
    } else if (part == "display") {
        result = host::checkdisplay();
    } else {
        return -1;
    }
    std::printf("%s\n", result.line.c_str());
    std::fflush(stdout);  // before anything at exit can end the process
    return result.status;
}

}  // namespace

int main(int argc, char** argv) {
    i18n::start(true);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", PROGRAM, VELMORIN_VERSION);
        return 0;
    }
    host::sdloptions options;
    options.title = std::string("Velmorin (") + PROGRAM + ")";
    // The build tree's compiled data unless the launcher names the installed one.
    options.imedata = VELMORIN_BUILDIMEDATA;
    std::optional<bool> figures;
    const char* checkarg = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--check="))
            checkarg = argv[i];
        else if (arg == "--figures" || arg == "--no-figures")
            figures = arg == "--figures";
        else if (arg == "--ime")  // on, with the schema chosen last
            options.imestart = ime::choice{true, ime::loadchoice(options.imechoicefile).value_or(ime::choice{}).schema};
        else if (arg == "--ime=pinyin")
            options.imestart = ime::choice{true, ime::Schema::pinyin};
        else if (arg == "--ime=wubi")
            options.imestart = ime::choice{true, ime::Schema::wubi86};
        else if (arg.starts_with("--ime-data="))
            options.imedata = arg.substr(std::strlen("--ime-data="));
        else
            return usage(argv[i]);
    }
    if (checkarg) {
        const int status = check(checkarg + std::strlen("--check="), options.imedata);
        return status >= 0 ? status : usage(checkarg);
    }
    options.figures = host::loadfigurechoice(host::FIGURESFILE);
    if (figures && *figures != options.figures) {
        options.figures = *figures;
        host::savefigurechoice(host::FIGURESFILE, *figures);
    }
    // The bar's Chinese glyphs are the build's own: the font file in the play folder, or the
    // Chinese system's.
#ifdef VELMORIN_HZ
    options.barglyphs = host::hzk16font("hzk16");
#else
    options.barglyphs = pc::chineseglyph;
#endif
    host::sdl desktop(options);
    pc::poweron(desktop);
    try {
        return pc::run(velmorin);
    } catch (const host::nodisplay&) {
        return host::STATUS_NODISPLAY;
    }
}
