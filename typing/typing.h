// The typing test: practice texts, line typing and judging, the test run and its clock,
// statistics and the quit dialog.
#pragma once
#include <cstdint>

#include "platform/platform.h"
#include "records/records.h"  // runstats, the figures the test keeps

// ---- practice texts ----------------------------------------------------------------------------
constexpr int TEXTSLOTS = 100;
extern char* textnames[TEXTSLOTS];
extern uint16_t textcount;
extern dosfile* textfile;
extern char linebuffer[61];
extern uint8_t modeltextfound;  // set by randomstart: 0 when the file holds no model text

void findtexts(const char* pattern);
void randomstart();
void fetchline();
// Start values of the practice-text globals; part of resettyping.
void resettexts();

// ---- line typing -----------------------------------------------------------------------------
extern char typedline[62];
uint8_t typeline(uint8_t row, const char* model);  // 1 when the player quit the run
void numfield(int16_t x, int16_t y, int16_t value, uint8_t cells, uint8_t colour);

// ---- test run and clock ------------------------------------------------------------------------
extern uint8_t tickcount;
extern uint8_t secondofminute;
extern char timetext[8];

uint8_t runtest(const char* name);
void clocktick();

// ---- statistics and quit dialog ------------------------------------------------------------------
void showstats();
uint8_t quitdialog();

// Start values of this subsystem's globals, as when the program is loaded.
void resettyping();
