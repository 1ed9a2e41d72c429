// The program shell: start-up, the main menu, shutdown, the main screen and its side panel.
#pragma once
#include <cstdint>

#include "toolkit/toolkit.h"

extern button mainbuttons[4];

void drawmainscreen();
void initmainbuttons();
void paneltext(int16_t y, const char* text, uint8_t colour);
void showbest();

void startgraphics();
void setgreys();
void mainmenu();
uint8_t menudispatch(uint8_t index);

// The program's entry: what each build's start-up runs, from its checks to the end.
void velmorin();

// Start values of the shell's globals, and of every subsystem's (resetprogram), as when the
// program is loaded: the virtual PC runs the program many times in one process.
void resetshell();
void resetprogram();
