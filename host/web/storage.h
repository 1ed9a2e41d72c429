// The play folder kept in the browser's storage: the shipped files copied in where they are
// missing, a records file checked before it is put back, and the saves of the files changed,
// one save at a time, with what the page says about them.
#pragma once
#include <filesystem>
#include <optional>
#include <set>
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

// The saves of the folder's changed files into the browser's storage, which other tabs share:
// only the files this tab changed, never the whole folder. A change while a save runs makes
// another save after it, so that the storage ends with each file as the folder has it last;
// the files of a failed save go again with the save of the next change.
class saves {
public:
    enum class state { saved, saving, failed, unavailable };
    explicit saves(bool available) : state_(available ? state::saved : state::unavailable) {}

    void changed(std::string_view name);  // the folder's file `name` was written or removed
    // The files of a save that should start now (each stored, or removed from the storage
    // where the folder no longer has it), which is running from here; empty when none should.
    std::optional<std::vector<std::string>> startnow();
    void finished(bool ok);
    state now() const { return state_; }
    bool due() const { return due_; }
    bool busy() const { return due_ || running_; }

private:
    state state_;
    bool due_ = false;
    bool running_ = false;
    std::set<std::string> waiting_;  // changed since the last save started, or in a failed one
    std::vector<std::string> saving_;
};

}  // namespace host::web
