// Whole-file writes for the hosts' own files: a temporary name, then a rename.
#include "host/core/wholefile.h"

#include <fstream>
#include <system_error>

namespace host {

bool writewhole(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path partial = target.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) {
            std::error_code ec;
            std::filesystem::remove(partial, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) std::filesystem::remove(partial, ec);
    return !ec;
}

}  // namespace host
