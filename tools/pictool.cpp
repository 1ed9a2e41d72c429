// Converts between PNG images in the 16 screen colours and the picture files the program
// shows (the graphics library's four-plane image block).
// usage: pictool topic IN.png OUT.pic | pictool topng IN.pic OUT.png
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Equality compares all three channels exactly, so the colour lookup has no tolerance: a PNG value
// one step off is refused.
struct rgb {
    uint8_t r, g, b;
    bool operator==(const rgb&) const = default;
};

// Scales a 6-bit level (0 to 63) to 8 bits; adding 31 before the division rounds to the nearest
// value. Level 42 gives 10741 / 63 = 170, and 63 gives 255.
constexpr uint8_t dac(int v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }
constexpr rgb colour(int r, int g, int b) { return {dac(r), dac(g), dac(b)}; }

// The 16 colours as the program shows them, with its softened greys.
constexpr std::array<rgb, 16> PALETTE = {
    colour(0, 0, 0),    colour(0, 0, 42),   colour(0, 42, 0),   colour(0, 42, 42),
    colour(42, 0, 0),   colour(42, 0, 42),  colour(42, 21, 0),  colour(48, 48, 48),
    colour(32, 32, 32), colour(21, 21, 63), colour(21, 63, 21), colour(21, 63, 63),
    colour(63, 21, 21), colour(63, 21, 63), colour(63, 63, 21), colour(56, 56, 56)};

// The same three greys at their unsoftened values, also accepted.
constexpr std::array<std::pair<rgb, uint8_t>, 3> PLAINGREYS = {{
    {colour(42, 42, 42), 7}, {colour(21, 21, 21), 8}, {colour(63, 63, 63), 15}}};

// The program reads a picture into one buffer of less than 64 KiB.
constexpr size_t MAXFILE = 65535;

// Gives the colour number 0 to 15, or -1 for a colour in neither table. A plain grey shares its
// number with the softened one, so a round trip changes it: 170,170,170 goes in as 7 and comes
// back as 194,194,194.
int colournumber(rgb c) {
    for (size_t i = 0; i < PALETTE.size(); ++i)
        if (PALETTE[i] == c) return static_cast<int>(i);
    for (auto& [grey, n] : PLAINGREYS)
        if (grey == c) return n;
    return -1;
}

// One plane's row, rounded up to whole bytes: 10 pixels take 2 bytes.
size_t rowbytes(size_t width) { return (width + 7) / 8; }
// Four header bytes, the rows of four planes, and two trailing bytes: 10 x 3 gives 6 + 3 * 4 * 2 =
// 30.
size_t blocksize(size_t width, size_t height) { return 6 + height * 4 * rowbytes(width); }

int topic(const char* in, const char* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, in)) {
        std::fprintf(stderr, "pictool: %s: %s\n", in, image.message);
        return 1;
    }
    // libpng converts any PNG type to four bytes a pixel here, and an image without alpha reads as
    // 255.
    image.format = PNG_FORMAT_RGBA;
    size_t width = image.width, height = image.height;
    // The header stores each size less one in 16 bits, hence the limit of 65536. Testing the sides
    // first also keeps the product in blocksize small.
    if (width == 0 || height == 0 || width > 65536 || height > 65536 ||
        blocksize(width, height) > MAXFILE) {
        std::fprintf(stderr, "pictool: %s: %zu x %zu is too large for a picture file (64 KiB)\n",
                     in, width, height);
        // Needed because the read is abandoned here; png_image_finish_read releases the image
        // itself, even when it fails.
        png_image_free(&image);
        return 1;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "pictool: %s: %s\n", in, image.message);
        return 1;
    }

    size_t b = rowbytes(width);
    // Starts all zero, so the loop only sets bits, and the two trailing bytes stay 0.
    std::vector<uint8_t> block(blocksize(width, height), 0);
    // Low byte first: a width of 640 is stored as 639, bytes 7F 02.
    block[0] = static_cast<uint8_t>((width - 1) & 0xFF);
    block[1] = static_cast<uint8_t>((width - 1) >> 8);
    block[2] = static_cast<uint8_t>((height - 1) & 0xFF);
    block[3] = static_cast<uint8_t>((height - 1) >> 8);
    // With b = 2, colour 12 (planes 3 and 2) at x = 10, y = 1 sets bit 0x20 in bytes 13 and 15.
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* p = &pixels[(y * width + x) * 4];
            // Only fully opaque pixels count; any transparency is refused like a foreign colour.
            int n = p[3] == 255 ? colournumber({p[0], p[1], p[2]}) : -1;
            if (n < 0) {
                std::fprintf(stderr,
                             "pictool: %s: pixel (%zu, %zu) has colour %u,%u,%u alpha %u, "
                             "not one of the 16 screen colours\n",
                             in, x, y, p[0], p[1], p[2], p[3]);
                // The output is not opened yet, so a refused image leaves an existing file as it
                // was.
                return 1;
            }
            // Planes 3, 2, 1, 0 in that order within each row.
            for (int plane = 3; plane >= 0; --plane)
                if (n >> plane & 1)
                    block[4 + (y * 4 + (3 - plane)) * b + x / 8] |=
                        static_cast<uint8_t>(0x80 >> (x % 8));
        }

    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    // Closing flushes the buffer, so the test below also catches a late write error.
    f.close();
    if (!f) {
        std::fprintf(stderr, "pictool: cannot write %s\n", out);
        std::remove(out);
        return 1;
    }
    return 0;
}

int topng(const char* in, const char* out) {
    std::ifstream f(in, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "pictool: cannot read %s\n", in);
        return 1;
    }
    std::vector<uint8_t> block((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) {
        std::fprintf(stderr, "pictool: error reading %s\n", in);
        return 1;
    }
    if (block.size() > MAXFILE) {
        std::fprintf(stderr, "pictool: %s: %zu bytes, a picture file is below 64 KiB\n", in,
                     block.size());
        return 1;
    }
    if (block.size() < 4) {
        std::fprintf(stderr, "pictool: %s: no picture header\n", in);
        return 1;
    }
    // Adding one undoes the stored form, so neither side can be 0.
    size_t width = (block[0] | block[1] << 8) + 1u;
    size_t height = (block[2] | block[3] << 8) + 1u;
    size_t b = rowbytes(width);
    // The trailing bytes counted by the block size are not needed to read the rows.
    if (block.size() < 4 + height * 4 * b) {
        std::fprintf(stderr, "pictool: %s: %zu x %zu picture needs %zu bytes, file has %zu\n", in,
                     width, height, 4 + height * 4 * b, block.size());
        return 1;
    }

    // The size check above bounds this buffer: a file below 64 KiB holds fewer than 131072 pixels.
    std::vector<uint8_t> pixels(width * height * 3);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            // Gathers one bit from each plane, so n stays within 0 to 15 and always indexes the
            // palette.
            int n = 0;
            for (int plane = 3; plane >= 0; --plane)
                if (block[4 + (y * 4 + (3 - plane)) * b + x / 8] & (0x80 >> (x % 8)))
                    n |= 1 << plane;
            rgb c = PALETTE[static_cast<size_t>(n)];
            uint8_t* p = &pixels[(y * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are tightly packed, as the buffer is.
    if (!png_image_write_to_file(&image, out, 0, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "pictool: %s: %s\n", out, image.message);
        std::remove(out);
        return 1;
    }
    return 0;
}

}  // namespace

// Status 2 means wrong usage, 1 a failed conversion; the count is tested before argv[1] is read.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "topic") return topic(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "topng") return topng(argv[2], argv[3]);
    std::fprintf(stderr, "usage: pictool topic IN.png OUT.pic\n       pictool topng IN.pic OUT.png\n");
    return 2;
}
