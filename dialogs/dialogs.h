// The dialogs of the main menu: exit, About and the test selection.
#pragma once
#include <cstdint>

uint8_t exitdialog();  // 1 when the player chose to rest
void aboutdialog();
void selectdialog();
