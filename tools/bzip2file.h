// A whole bzip2 file read into memory with libbz2: for the build's tools and their tests.
#pragma once
#include <bzlib.h>

#include <cstdio>
#include <string>

// False, with text partly filled, when the file cannot be opened or does not end as a whole
// bzip2 stream.
inline bool readbzip2(const char* path, std::string& text) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    int error = BZ_OK;
    BZFILE* bz = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
    char buffer[1 << 16];
    while (error == BZ_OK) {
        int got = BZ2_bzRead(&error, bz, buffer, sizeof buffer);
        if (error == BZ_OK || error == BZ_STREAM_END) text.append(buffer, got);
    }
    bool whole = error == BZ_STREAM_END;
    BZ2_bzReadClose(&error, bz);
    std::fclose(file);
    return whole;
}
