// velmorin-uc and velmorin-hz on the desktop: the program in an SDL2 window.
#include "host/sdl/sdlhost.h"
#include "shell/build.h"
#include "shell/shell.h"

int main() {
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
