// PNG files through libpng's simplified interface, 8-bit RGB both ways.
#include "png.h"

#include <png.h>

namespace testing_support {

bool savepng(const std::string& path, const image& picture) {
    std::vector<uint8_t> bytes(picture.rgb.size() * 3);
    for (size_t i = 0; i < picture.rgb.size(); ++i) {
        // Red goes first: 0x123456 is written as the bytes 12h, 34h, 56h, and the bits above the
        // lowest 24 are dropped.
        bytes[3 * i] = uint8_t(picture.rgb[i] >> 16);
        bytes[3 * i + 1] = uint8_t(picture.rgb[i] >> 8);
        bytes[3 * i + 2] = uint8_t(picture.rgb[i]);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(picture.width);
    png.height = png_uint_32(picture.height);
    png.format = PNG_FORMAT_RGB;
    // The row stride of 0 tells libpng that the rows are packed, and it reads width * height * 3
    // bytes, so rgb must hold at least width * height pixels.
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

std::optional<image> loadpng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    // The format is set only now because beginning the read fills in the file's own;
    // PNG_IMAGE_SIZE below counts three bytes a pixel by it.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    image picture{int(png.width), int(png.height), std::vector<uint32_t>(size_t(png.width) * png.height)};
    for (size_t i = 0; i < picture.rgb.size(); ++i)
        picture.rgb[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return picture;
}

}  // namespace testing_support
