// The records: the table of the three best runs and its file, the name entry, the leaderboard.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct hiscorerecord {
    char names[3][9];
    uint16_t speeds[3];  // little-endian in the file, as in memory
    char dates[3][9];
};
#pragma pack(pop)
static_assert(sizeof(hiscorerecord) == 60, "the records file is the 60-byte image of the table");

extern hiscorerecord hiscoretable;
extern char datetext[9];
extern char playername[10];

void loadrecords();
void saverecords();
void enterresult();
void stampdate();
void askname();
void leaderboard();

// Start values of this subsystem's globals, as when the program is loaded.
void resetrecords();
