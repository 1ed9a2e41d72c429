// PNG files of RGB pixels through libpng: the reviewed screens, the pictures the picture tool
// reads and writes, the guide's screenshots.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct image {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
};

bool savepng(const std::string& path, const image& picture);
std::optional<image> loadpng(const std::string& path);  // none when unreadable or no PNG

}  // namespace testing_support
