// Desktop keys as the host-neutral key events of host/core: SDL's scan codes by their place
// on the keyboard, its modifier flags, and the layout's character on the key.
#pragma once
#include <SDL_events.h>
#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include "host/core/translator.h"

namespace host {

key sdlkey(SDL_Scancode scancode);  // key::none for a key the PC keyboard does not have
modifiers sdlmodifiers(uint16_t mod);
keyevent sdlkeyevent(const SDL_KeyboardEvent& e);

}  // namespace host
