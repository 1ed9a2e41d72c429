// DOS directory search: find first and find next over the working directory with DOS
// wildcards. Host names are handed out in GB2312, sorted so that runs repeat.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"
#include "codec/gb2312.h"
#include "pc/pc.h"

namespace pc {
namespace {

constexpr uint8_t ATTR_HIDDEN = 0x02;
constexpr uint8_t ATTR_DIRECTORY = 0x10;
constexpr uint8_t ATTR_ARCHIVE = 0x20;
constexpr size_t NAME_LIMIT = sizeof(findrecord::name) - 1;
constexpr size_t SEARCHES_KEPT = 16;  // searches never finished are forgotten oldest first

struct found {
    std::string name;  // GB2312, or the host's bytes when it has no GB2312 form
    uint32_t size;
    uint8_t attrib;
};

struct findstate {
    std::map<uint32_t, std::vector<found>> searches;
    uint32_t lastid = 0;
};
findstate finder;

unsigned char folded(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

// One field (name or extension): '*' any run, '?' any one byte or none at the field's end.
bool fieldmatches(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) return text.empty();
    if (pattern[0] == '*') {
        for (size_t skip = 0; skip <= text.size(); ++skip)
            if (fieldmatches(pattern.substr(1), text.substr(skip))) return true;
        return false;
    }
    if (pattern[0] == '?') {
        if (text.empty()) return fieldmatches(pattern.substr(1), text);
        return fieldmatches(pattern.substr(1), text.substr(1));
    }
    return !text.empty() && folded(pattern[0]) == folded(text[0]) &&
           fieldmatches(pattern.substr(1), text.substr(1));
}

// DOS splits both at the last dot: "*.qv" matches the names whose extension is qv.
std::pair<std::string_view, std::string_view> split(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

bool matches(std::string_view pattern, std::string_view name) {
    auto [pbase, pext] = split(pattern);
    auto [nbase, next] = split(name);
    return fieldmatches(pbase, nbase) && fieldmatches(pext, next);
}

std::vector<found> search(std::string_view pattern, int attrib) {
    std::vector<found> list;
    if (pattern.empty() || pattern.find_first_of("/\\:") != std::string_view::npos) return list;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dos::directory(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string host = it->path().filename().string();
        std::error_code sec;
        auto st = std::filesystem::status(it->path(), sec);  // follows symlinks
        if (sec) continue;
        bool directory = std::filesystem::is_directory(st);
        bool hidden = host[0] == '.';
        if (!directory && !std::filesystem::is_regular_file(st)) continue;
        if (directory && !(attrib & ATTR_DIRECTORY)) continue;
        if (hidden && !(attrib & ATTR_HIDDEN)) continue;
        std::string name = codec::utf8togb(host).value_or(host);
        if (name.size() > NAME_LIMIT || name.find('\0') != std::string::npos) continue;
        if (!matches(pattern, name)) continue;
        uint32_t size = 0;
        if (!directory) {
            auto bytes = std::filesystem::file_size(it->path(), sec);
            size = sec ? 0 : uint32_t(std::min<uintmax_t>(bytes, UINT32_MAX));
        }
        uint8_t attr = directory ? ATTR_DIRECTORY : ATTR_ARCHIVE;
        if (hidden) attr |= ATTR_HIDDEN;
        list.push_back({std::move(name), size, attr});
    }
    std::sort(list.begin(), list.end(), [](const found& a, const found& b) { return a.name < b.name; });
    return list;
}

int deliver(findrecord* record) {
    auto it = finder.searches.find(record->search);
    if (it == finder.searches.end()) return -1;
    if (record->next >= it->second.size()) {
        finder.searches.erase(it);
        return -1;
    }
    const found& f = it->second[record->next++];
    record->attrib = f.attrib;
    record->size = f.size;
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, f.name.data(), f.name.size());
    return 0;
}

}  // namespace

namespace dos {
void resetfind() { finder = findstate{}; }
}  // namespace dos

}  // namespace pc

int findfirst(const char* pattern, findrecord* record, int attrib) {
    if (!pattern || !record) return -1;
    auto& finder = pc::finder;
    if (finder.searches.size() >= pc::SEARCHES_KEPT) finder.searches.erase(finder.searches.begin());
    uint32_t id = ++finder.lastid;
    if (id == 0) id = ++finder.lastid;  // 0 marks a record that belongs to no search
    finder.searches[id] = pc::search(pattern, attrib);
    record->search = id;
    record->next = 0;
    return pc::deliver(record);
}

int findnext(findrecord* record) { return record ? pc::deliver(record) : -1; }
