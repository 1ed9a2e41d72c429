// What the input method tests and its measuring program share: the compiled data, fresh
// folders, key names typed in turn, GB2312 through iconv, the filtered dictionaries'
// codes, and typing a character through pinyin as a player would.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/ime/ime.h"

namespace imetest {

inline const std::filesystem::path DATA = VELMORIN_IMEDATA;    // as installed with the game
inline const std::filesystem::path STAGE = VELMORIN_IMESTAGE;  // the filtered dictionaries

// A fresh folder under the temporary directory, removed afterwards.
struct tempfolder {
    tempfolder();
    ~tempfolder();
    tempfolder(const tempfolder&) = delete;
    tempfolder& operator=(const tempfolder&) = delete;
    std::filesystem::path path;
};

// True when the UTF-8 text has a GB2312 form in glibc's iconv.
bool isgb2312(const std::string& utf8);
std::string fromgb2312(const std::string& bytes);

// The characters of a UTF-8 text, each as its own string.
std::vector<std::string> characters(const std::string& text);

// The key names that type a text's letters: "de" gives "d e".
std::string spaced(const std::string& letters);

// Types the space-separated key names (keynames.h); whether the method took the last.
bool type(const ime::Api& api, ime::Engine* engine, const std::string& names);

// A filtered dictionary's codes for each entry text, most frequent first; empty when the
// dictionary cannot be read.
using codebook = std::map<std::string, std::vector<std::string>>;
codebook readings(const std::string& dictionary);

// Types one character through pinyin: each of its readings in turn, paging until the
// character shows, then its selection digit; punctuation by its key. False when no reading
// finds it.
bool typecharacter(const ime::Api& api, ime::Engine* engine, const std::string& character,
                   const codebook& pinyin);

// The first line of every practice text in data/ (UTF-8).
std::vector<std::string> practicelines();

}  // namespace imetest
