// Inside DOS: the working directory, the mapping of the program's GB2312 names to host
// names, and the power-on of each part of DOS.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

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
void resetfind();
void resetconsole();
void resetmemory();   // frees every block handed out

}  // namespace pc::dos
