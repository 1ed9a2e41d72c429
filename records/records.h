// The records: the figures of the run in progress, the table of the three best runs and its
// file, the name entry, the leaderboard and the best record in the side panel.
#pragma once
#include <cstdint>

// The typing test keeps these while a run goes on; enterresult ranks the finished run by them.
struct runrecord {
    uint32_t correct;
    uint16_t wrong;
    uint16_t elapsed;       // test seconds, advanced by clocktick
    int16_t speed;          // characters per minute
    int16_t accuracy;       // per cent
    uint8_t clockrunning;   // 1 while the test clock counts
};
extern runrecord runstats;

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
void showbest();  // the best record's name and speed in the side panel's two bottom boxes

// The run history, "history.csv": a run's clock starts (from the practice file `textname`),
// stops and goes on; a Backspace took an entry back; a line is done or left with these entries;
// the run's figures go to the keyboard's counter (for what the host shows under the screen);
// the run reached its end, and its line is appended.
void historystart(const char* textname);
void historypause();
void historyresume();
void historybackspace();
void historyline(const char* model, const char* typed);
void historyfigures();
void historyend();
void resethistory();  // part of resetrecords

// Start values of this subsystem's globals, as when the program is loaded.
void resetrecords();
