// Decimal texts for the panel fields and the clock: digits without leading zeros.
#pragma once
#include <cstdint>

// Writes the digits of value at out and a terminating zero; returns where the zero is.
inline char* putdecimal(char* out, uint32_t value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *out++ = digits[--n];
    *out = 0;
    return out;
}

// Copies the zero-terminated text at from to out; returns where out's terminator is.
inline char* puttext(char* out, const char* from) {
    while (*from) *out++ = *from++;
    *out = 0;
    return out;
}
