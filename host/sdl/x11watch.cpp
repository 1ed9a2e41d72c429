// The X connection: Xlib's fatal error handlers replaced, and the wait on its socket, through
// libX11 as SDL loaded it, so that the game needs no link to it.
#include "host/sdl/x11watch.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/sdl/sdlhost.h"
#include "i18n/i18n.h"

namespace host {
namespace {

using errorhandler = int (*)(Display*, XErrorEvent*);
using ioerrorhandler = int (*)(Display*);

Window watched = 0;
errorhandler chained = nullptr;  // the handler before ours, for errors that are not ours
std::string displayname;
Display* display = nullptr;
int (*eventsqueued)(Display*, int) = nullptr;
int (*connectionnumber)(Display*) = nullptr;
bool held = false;
sigset_t unheld;  // the signal mask before holdquitsignals()
constexpr const char* DESTROYED = N_("the window was destroyed by another program");

// At once, from inside Xlib: nothing the program holds is finished or recorded, and the
// records on disk are whole at any moment, since they are replaced by a rename.
[[noreturn]] void end(const std::string& why) {
    std::fprintf(stderr, "velmorin: %s\n", why.c_str());
    _exit(STATUS_NODISPLAY);
}

int connectionlost(Display*) { end(i18n::format(_("lost the connection to the display %s"), displayname.c_str())); }

int windowerror(Display* display, XErrorEvent* e) {
    // SDL may touch the window before the event of its destruction comes.
    const bool gone = e->error_code == BadWindow || e->error_code == BadDrawable;
    if (watched && e->resourceid == watched && gone) end(_(DESTROYED));
    return chained ? chained(display, e) : 0;
}

}  // namespace

bool watchx11(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // Never closed: the handlers must outlive SDL's own hold on the library.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return false;
    const auto seterror =
        reinterpret_cast<errorhandler (*)(errorhandler)>(dlsym(x11, "XSetErrorHandler"));
    const auto setioerror =
        reinterpret_cast<ioerrorhandler (*)(ioerrorhandler)>(dlsym(x11, "XSetIOErrorHandler"));
    const auto name = reinterpret_cast<char* (*)(Display*)>(dlsym(x11, "XDisplayString"));
    if (!seterror || !setioerror) return false;
    displayname = name ? name(info.info.x11.display) : "";
    watched = info.info.x11.window;
    display = info.info.x11.display;
    eventsqueued = reinterpret_cast<int (*)(Display*, int)>(dlsym(x11, "XEventsQueued"));
    connectionnumber = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XConnectionNumber"));
    const errorhandler before = seterror(windowerror);
    if (before != windowerror) chained = before;
    setioerror(connectionlost);
    // The destruction reaches SDL as an X event only: SDL passes those on when asked.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return eventsqueued && connectionnumber;
}

void unwatchx11() {
    watched = 0;
    display = nullptr;
}

int waitx11(int milliseconds, bool xlibread) {
    if (!watched || !display || !eventsqueued || !connectionnumber) return -1;
    if (xlibread && eventsqueued(display, QueuedAlready) > 0) return 1;
    pollfd connection{connectionnumber(display), POLLIN, 0};
    const timespec timeout{milliseconds / 1000, long(milliseconds % 1000) * 1'000'000};
    // A quit signal ends the wait (EINTR): the host then looks at SDL's events.
    return ::ppoll(&connection, 1, &timeout, held ? &unheld : nullptr) == 0 ? 0 : 1;
}

void holdquitsignals() {
    if (held) return;
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    held = pthread_sigmask(SIG_BLOCK, &quit, &unheld) == 0;
}

void releasequitsignals() {
    if (!held) return;
    held = false;
    pthread_sigmask(SIG_SETMASK, &unheld, nullptr);
}

void endifdestroyed(const SDL_Event& e) {
    if (!watched || e.type != SDL_SYSWMEVENT || e.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watched) end(DESTROYED);
}

}  // namespace host
