// Filling the play folder, checking a records file, and the order of the saves.
#include "host/web/storage.h"

#include <system_error>

#include "codec/gb2312.h"
#include "i18n/i18n.h"

namespace host::web {

std::vector<std::string> fillfolder(const std::filesystem::path& shipped,
                                    const std::filesystem::path& folder,
                                    std::vector<std::string>& failed) {
    namespace fs = std::filesystem;
    std::vector<std::string> copied;
    std::error_code ec;
    // If `shipped` cannot be opened, the iterator made with `ec` is already at its end, so the
    // loop does not run and neither list gains a name.
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const fs::path target = folder / entry.path().filename();
        // The status is that of the entry itself, not of a link's target, so even a dangling link
        // counts as present and is left alone.
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        if (fs::copy_file(entry.path(), target, fs::copy_options::none, ec))
            copied.push_back(entry.path().filename().string());
        else
            failed.push_back(entry.path().filename().string());
    }
    return copied;
}

namespace {

constexpr size_t FIELD = 9;

// The text of a field up to its terminator; false when none ends it.
bool fieldtext(std::string_view field, std::string_view& text) {
    const size_t end = field.find('\0');
    if (end == std::string_view::npos) return false;
    text = field.substr(0, end);
    return true;
}

// Printable ASCII stands alone; any other byte, control codes included, must begin a pair that
// GB2312 has. An empty name passes.
bool nametext(std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = uint8_t(name[i]);
        if (c >= 0x20 && c < 0x7F) continue;
        if (i + 1 >= name.size() || !codec::fromgb2312(c, uint8_t(name[i + 1]))) return false;
        // Steps over the pair's second byte; the loop's own step passes the first.
        ++i;
    }
    return true;
}

bool datetext(std::string_view date) {
    if (date.size() != 8) return false;
    for (size_t i = 0; i < 8; ++i)
        if (i == 2 || i == 5 ? date[i] != '.' : date[i] < '0' || date[i] > '9') return false;
    return true;
}

}  // namespace

std::string recordsrefusal(std::string_view bytes) {
    // Checked first, since the offsets below rely on it: 3 * 9 + 6 + 3 * 9 = 60.
    if (bytes.size() != RECORDS_BYTES)
        return i18n::format(_("it has %zu bytes, and a records file has %zu"), bytes.size(), RECORDS_BYTES);
    // For place 1 the name starts at byte 9 and the date at 27 + 6 + 9 = 42. The speeds are not
    // looked at.
    for (int place = 0; place < 3; ++place) {
        std::string_view name, date;
        if (!fieldtext(bytes.substr(size_t(place) * FIELD, FIELD), name) || !nametext(name))
            return i18n::format(_("the name of place %d is no name"), place + 1);
        // After the names, three 16-bit speeds, then the dates.
        if (!fieldtext(bytes.substr(3 * FIELD + 6 + size_t(place) * FIELD, FIELD), date) || !datetext(date))
            return i18n::format(_("the date of place %d is no date"), place + 1);
    }
    return {};
}

void saves::changed(std::string_view name) {
    if (state_ == state::unavailable) return;
    waiting_.emplace(name);
    due_ = true;
}

std::optional<std::vector<std::string>> saves::startnow() {
    // A change during a running save leaves `due_` set, so the call after finished() starts the
    // next one.
    if (state_ == state::unavailable || running_ || !due_) return std::nullopt;
    due_ = false;
    running_ = true;
    state_ = state::saving;
    // Kept until finished(), which needs the names if the save fails; `waiting_` meanwhile
    // collects new changes.
    saving_.assign(waiting_.begin(), waiting_.end());
    waiting_.clear();
    return saving_;
}

void saves::finished(bool ok) {
    running_ = false;
    state_ = ok ? state::saved : state::failed;
    // `due_` is not set here, so a failure alone starts no new save.
    if (!ok) waiting_.insert(saving_.begin(), saving_.end());
    saving_.clear();
}

}  // namespace host::web
