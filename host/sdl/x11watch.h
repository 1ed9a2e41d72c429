// The X connection under the window: its end ends the game with a line of its own, and the
// host waits on it directly.
#pragma once
#include <SDL.h>

namespace host {

// After SDL's x11 driver opened the window: a lost connection to the X server (the server
// ended, or the game's client was killed) and the window destroyed by another client end the
// process at once, with one line on stderr and STATUS_NODISPLAY, in place of Xlib's message
// and status 1. Without libX11 in the process it does nothing and returns false.
bool watchx11(SDL_Window* window);
// Before the host destroys the window itself: errors on it are no longer another's doing.
void unwatchx11();
// Ends the process when e is SDL's copy of the X event that the watched window was destroyed.
void endifdestroyed(const SDL_Event& e);
// Waits up to `milliseconds` until the watched window's X connection has something to read, or
// returns at once when Xlib holds events already (looked at only if `xlibread`: Xlib may have
// read from the connection since the last wait): 1 when there may be events, 0 when the time
// ran out, -1 when no window is watched (wait through SDL then). One poll, where SDL's own
// wait reads the connection a dozen times on the way.
int waitx11(int milliseconds, bool xlibread);

// SDL turns SIGINT and SIGTERM into a quit event at its next look at the events. The host
// looks after its wait only, so the two are held pending outside that wait and let in only
// inside it, never lost in between. holdquitsignals() before SDL starts its threads;
// releasequitsignals() when the host stops waiting on the connection.
void holdquitsignals();
void releasequitsignals();

}  // namespace host
