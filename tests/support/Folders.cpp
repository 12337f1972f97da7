/*
 * Empties a directory recursively before removing it, with failures going into an error code that
 * is dropped.
 */
#include "support/Folders.h"

#include <system_error>
#include <vector>

namespace testsupport {

void RemoveTree(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    for (const auto& p : entries) {
        // Asks about the link itself, so a linked folder is unlinked, not emptied.
        if (fs::is_directory(fs::symlink_status(p, ec)))
            RemoveTree(p);
        else
            fs::remove(p, ec);
    }
    fs::remove(dir, ec);
}

}  // namespace testsupport
