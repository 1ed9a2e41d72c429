// The desktop programs' own messages in the player's language, through gettext's catalog
// "velmorin"; the browser build has no catalog and keeps the English ids.
#pragma once
#include <string>

#if defined(__EMSCRIPTEN__) || !defined(VELMORIN_GETTEXT)
#define _(text) (text)
#else
#include <libintl.h>
#define _(text) gettext(text)
#endif
#define N_(text) (text)

namespace i18n {

// setlocale from the environment, and the catalog found beside the running program as the
// launcher finds the shared data, so that an install under any prefix speaks its language.
// With messagesonly, every category but LC_MESSAGES goes back to C after the catalog's codeset
// is taken from the environment: the window programs' SDL and X11 behave differently under
// the player's LC_CTYPE.
void start(bool messagesonly = false);

// printf into a string, for a translated format.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);

}  // namespace i18n
