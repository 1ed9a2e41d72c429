// What every fuzz target shares: one virtual PC per input on a headless host, a working
// directory of the process's own, screens to compare, and a check that stops the
// fuzzer with a message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/headless.h"

namespace fuzzing {

// Powers the PC on anew with a fresh headless host and the program's start values, in a
// working directory that holds only the files put since. The host is valid until the next call.
host::headless& freshpc();
void putfile(const std::string& name, const uint8_t* data, size_t size);
void putfile(const std::string& name, const std::string& bytes);
std::string readfile(const std::string& name);  // empty when missing or no ordinary file
bool fileexists(const std::string& name);
bool regularfile(const std::string& name);      // an ordinary file, not through a link
void putfifo(const std::string& name);          // a FIFO nobody has open
void putlink(const std::string& name, const std::string& target);
void putdirectory(const std::string& name);
void agefile(const std::string& name, int seconds);  // last written that long ago
std::vector<std::string> filenames();           // what the working directory holds
void puthzk16();  // the built font file

// The graphics mode with this build's glyph source ready, as start-up leaves it.
void openscreen();

// The screen's colour numbers, 640 per row.
struct screen {
    std::vector<uint8_t> colours;
};
void snapshot(screen& into);  // kept from input to input, so that no fresh memory is needed
// The first pixel that differs between two snapshots outside the rectangle (both corners
// included), or -1 when there is none; an empty rectangle (x1 > x2) allows no change at all.
long changedoutside(const screen& before, const screen& after, int x1, int y1, int x2, int y2);
bool same(const screen& a, const screen& b);
// The first pixel that changed to another colour than `colour`, or -1.
long changednotto(const screen& before, const screen& after, uint8_t colour);

// A failed property: prints it and aborts, which the fuzzer reports with the input.
void check(bool ok, const std::string& what);

}  // namespace fuzzing
