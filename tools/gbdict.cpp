// Copies a Rime dictionary (*.dict.yaml), keeping only the entries whose text has a GB2312
// form in glibc's iconv, the mapping the game's text goes through.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

bool hasgb2312form(iconv_t cd, const std::string& text) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in = text;
    char out[256];
    char* ip = in.data();
    size_t il = in.size();
    while (il > 0) {
        char* op = out;
        size_t ol = sizeof out;
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) && errno != E2BIG)
            return false;
    }
    return true;
}

}  // namespace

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
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open");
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
            if (!hasgb2312form(cd, line.substr(0, line.find('\t')))) {
                ++dropped;
                continue;
            }
            ++kept;
        }
        out << line << '\n';
    }
    iconv_close(cd);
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
