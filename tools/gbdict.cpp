// Copies a Rime dictionary (*.dict.yaml), keeping only the entries whose text has a GB2312
// form in the game's own codec (its tables come from glibc's iconv at build time).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "codec/gb2312.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gbdict INPUT.dict.yaml OUTPUT.dict.yaml\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    std::ofstream out(argv[2]);
    // The header runs up to the "..." line; after it each line is an entry, its text
    // before the first tab, or a comment.
    bool entries = false;
    long kept = 0, dropped = 0;
    for (std::string line; std::getline(in, line);) {
        if (!entries) {
            entries = line == "...";
        } else if (!line.empty() && line[0] != '#') {
            if (!codec::utf8togb(line.substr(0, line.find('\t')))) {
                ++dropped;
                continue;
            }
            ++kept;
        }
        out << line << '\n';
    }
    if (!entries) {
        std::fprintf(stderr, "%s: no \"...\" line ends a dictionary header\n", argv[1]);
        return 1;
    }
    out.close();
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    std::printf("%s: %ld entries kept, %ld without a GB2312 form dropped\n", argv[2], kept, dropped);
    return 0;
}
