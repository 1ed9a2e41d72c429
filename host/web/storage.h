// The play folder kept in the browser's storage: the shipped files copied in where they are
// missing, a records file checked before it is put back, and the saves after each change of
// the folder, one at a time, with what the page says about them.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace host::web {

// Copies each regular file of `shipped` into `folder` under its own name where `folder` has
// no entry of that name; a file there, changed or not, stays as it is. Returns the names
// copied; a file that cannot be copied is named in `failed`.
std::vector<std::string> fillfolder(const std::filesystem::path& shipped,
                                    const std::filesystem::path& folder,
                                    std::vector<std::string>& failed);

// Why these bytes cannot be a records file (test.dat: three names, speeds and dates), or empty
// when they can: 60 bytes, each name and date a text that ends within its field, each name
// ASCII or GB2312, each date "YY.MM.DD".
std::string recordsrefusal(std::string_view bytes);
constexpr size_t RECORDS_BYTES = 60;

// The saves of the folder into the browser's storage. A change while a save runs makes
// another save after it, so that the storage ends with the folder as it is last.
class saves {
public:
    enum class state { saved, saving, failed, unavailable };
    explicit saves(bool available) : state_(available ? state::saved : state::unavailable) {}

    void changed();     // the folder changed
    bool startnow();    // whether a save should start now; if so it is running from here
    void finished(bool ok);
    state now() const { return state_; }
    bool due() const { return due_; }

private:
    state state_;
    bool due_ = false;
    bool running_ = false;
};

}  // namespace host::web
