// The programs' own messages in the player's language: on the desktop through gettext's
// catalog "velmorin", in the browser through the catalog the page hands over (usecatalog).
#pragma once
#include <string>
#include <string_view>

#if defined(__EMSCRIPTEN__)
#define _(text) i18n::translate(text)
#elif !defined(VELMORIN_GETTEXT)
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

#if defined(__EMSCRIPTEN__)
// The message's translation in the catalog in use, or the English id itself.
[[gnu::format_arg(1)]] const char* translate(const char* id);
// The bytes of a .mo file (msgfmt's) as the catalog from now on; no bytes, English again.
void usecatalog(std::string_view mo);
#endif

// printf into a string, for a translated format.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);

}  // namespace i18n
