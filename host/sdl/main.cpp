// velmorin-uc and velmorin-hz on the desktop: the program in an SDL2 window.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/sdl/sdlhost.h"
#include "shell/entry.h"

// The build switch the program's libraries hand on to the programs that link them.
#ifdef VELMORIN_HZ
constexpr const char* PROGRAM = "velmorin-hz";
#else
constexpr const char* PROGRAM = "velmorin-uc";
#endif

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", PROGRAM, VELMORIN_VERSION);
        return 0;
    }
    host::sdloptions options;
    options.title = std::string("Velmorin (") + PROGRAM + ")";
    host::sdl desktop(options);
    pc::poweron(desktop);
    try {
        return pc::run(velmorin);
    } catch (const host::nodisplay&) {
        return host::STATUS_NODISPLAY;
    }
}
