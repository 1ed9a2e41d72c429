// velmorin-uc and velmorin-hz on the desktop: the program in an SDL2 window.
#include <cstdio>
#include <cstring>

#include "host/sdl/sdlhost.h"
#include "shell/build.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", HZBUILD ? "velmorin-hz" : "velmorin-uc", VELMORIN_VERSION);
        return 0;
    }
    host::sdloptions options;
    options.title = HZBUILD ? "Velmorin (velmorin-hz)" : "Velmorin (velmorin-uc)";
    host::sdl desktop(options);
    pc::poweron(desktop);
    try {
        return pc::run(velmorin);
    } catch (const host::nodisplay&) {
        return host::STATUS_NODISPLAY;
    }
}
