// Inside DOS: the working directory, the mapping of the program's GB2312 names to host
// names, and the power-on of each part of DOS.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

struct dosfile {
    std::FILE* file = nullptr;
    std::string name;    // the host file's name, for the faults tests inject
    bool text = false;   // carriage returns dropped, Ctrl-Z ends the stream
    bool ended = false;  // a Ctrl-Z was met; only a seek reads past it
    bool eof = false;    // a read met the end
    bool writes = false; // opened for writing: its close changes the folder
    bool appends = false;  // each write goes to the end, whole
    struct region {
        uint32_t offset, length;
    };
    std::vector<region> locked;  // the regions this handle holds locked
};

namespace pc::dos {

const std::filesystem::path& directory();

// A plain name in the working directory, nothing else: no directory part, no drive,
// not "." or "..". This keeps the program inside its working directory.
bool plainname(std::string_view name);

// The host path of an existing entry named `gbname` (its UTF-8 form first, then its raw
// bytes); nullopt when there is none or the name is not plain.
std::optional<std::filesystem::path> existing(std::string_view gbname);
// Where a file of that name is (or would be) created.
std::optional<std::filesystem::path> target(std::string_view gbname);

void resetfiles();    // closes every stream left open
bool readonly();                // a test made the folder read-only
// A stream on an open host file descriptor (closed when it cannot be made); nullptr then.
dosfile* openstream(int fd, const char* stdio, const std::filesystem::path& path, bool text);
bool isopen(const dosfile* f);  // a stream DOS handed out and nobody closed
void releaselocks(dosfile* f);  // before the stream closes
void resetsharing();  // the sharing retries as DOS starts with them
void resetfind();
void resetconsole();
void resetmemory();   // frees every block handed out

}  // namespace pc::dos
