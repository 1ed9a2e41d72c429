// The program shell: start-up, the main menu, shutdown, the main screen and its side panel.
#pragma once
#include <cstdint>

#include "shell/entry.h"
#include "toolkit/toolkit.h"

extern button mainbuttons[4];

void drawmainscreen();
void initmainbuttons();

void startgraphics();
void setgreys();
void mainmenu();
uint8_t menudispatch(uint8_t index);

// Start values of the shell's globals, and of every subsystem's (resetprogram), as when the
// program is loaded: the virtual PC runs the program many times in one process.
void resetshell();
void resetprogram();
