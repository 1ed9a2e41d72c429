// A file written whole under a name of its own, then renamed over the target.
#pragma once
#include <filesystem>
#include <string_view>

namespace host {

// Writes `bytes` to target + ".partial" and renames it over `target`: the folder never holds
// half of the file. False, with nothing left behind, when either step fails.
bool writewhole(const std::filesystem::path& target, std::string_view bytes);

}  // namespace host
