// Fuzz target: a practice text of any bytes and length through randomstart and a bounded
// number of fetchline calls, with the random seed, the number of lines and a read error at
// any point taken from the input. Every line is 60 model bytes, or empty when the file has
// none; nothing hangs (the fuzzer's time limit) and the one stream stays the only one open.
// Without a read error the lines run on through the file's model text before its first
// Ctrl-Z, wrapping at its end, and nothing behind that Ctrl-Z is ever used.
#include <cstring>
#include <string>

#include "fuzzpc.h"
#include "typing/typing.h"

using namespace fuzzing;

namespace {

// Whether `lines` is a stretch of the endless repetition of `model`.
bool windowof(const std::string& lines, const std::string& model) {
    if (model.empty()) return lines.empty();
    for (size_t o = 0; o < model.size(); ++o) {
        size_t i = 0;
        while (i < lines.size() && lines[i] == model[(o + i) % model.size()]) ++i;
        if (i == lines.size()) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    host::headless& h = freshpc();
    // The low 16 bits of the calendar time seed the generator: start the day so that they
    // are the input's first two bytes.
    const uint32_t seed = uint32_t(data[0] | data[1] << 8);
    const int64_t midnight = 20809 * int64_t(86400);  // 2026-12-22 00:00:00
    const int64_t s = int64_t((seed - uint32_t(midnight)) & 0xFFFF);
    h.setwallstart({2026, 12, 22, int(s / 3600), int(s / 60 % 60), int(s % 60), 0, 0});
    const int lines = 1 + data[2] % 12;
    const uint8_t fault = data[3];
    putfile("a.qv", data + 4, size - 4);

    textfile = dosopen("a.qv", "rt");
    check(textfile != nullptr, "the practice file did not open");
    if (fault & 0x80) pc::failreads(long(fault & 0x7F) * 23);  // a read error part-way
    randomstart();
    std::string fetched;
    for (int k = 0; k < lines; ++k) {
        fetchline();
        const size_t n = std::strlen(linebuffer);
        fetched += linebuffer;
        check(n == 60 || n == 0, "a model line is neither 60 bytes nor empty");
        check(n == 60 || !modeltextfound, "an empty line while the file has model text");
        for (size_t i = 0; i < n; ++i)
            check(uint8_t(linebuffer[i]) >= 0xA0, "a model line holds a byte below A0h");
    }
    if (!(fault & 0x80)) {
        std::string model;
        for (size_t i = 4; i < size && data[i] != 0x1A; ++i)
            if (data[i] >= 0xA0) model += char(data[i]);
        check(modeltextfound == !model.empty(), "model text found where there is none, or not");
        check(windowof(fetched, model), "the lines are not the model text in the file's order");
    }
    check(pc::openfiles() == 1, "the practice text is not the one open stream");
    dosclose(textfile);
    textfile = nullptr;
    return 0;
}
