#include "platform/files/Files.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "platform/core/Os.h"

namespace fs = std::filesystem;

namespace engine::files {

namespace {

std::string Join(const std::string& root, std::string_view rel) {
    if (root.empty()) return std::string(rel);  // the platform's own files (an Android package)
    return os::Utf8((os::PathFromUtf8(root) / os::PathFromUtf8(rel)).lexically_normal());
}

bool IsFullPath(std::string_view path) {
    return os::PathFromUtf8(path).is_absolute();
}

// A file that SDL can open: a plain file, or one of the platform's own (relative) files.
bool Exists(const std::string& path) {
    if (path.empty()) return false;
    if (const fs::path p = os::PathFromUtf8(path); p.is_absolute()) {
        std::error_code ec;
        return fs::is_regular_file(p, ec);
    }
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

struct ShippedRoots {
    std::string exeDir;
    std::vector<std::string> roots;
};

ShippedRoots FindShipped(const ShippedNames& names) {
    ShippedRoots s;
    if (char* base = SDL_GetBasePath()) {
        s.exeDir = base;
        SDL_free(base);
    }
    if (s.exeDir.empty()) {
        // No executable folder (Android): the package's assets are read by relative path.
        s.roots.push_back("");
        return s;
    }
    // Paths are UTF-8 text here; on Windows std::filesystem's own narrow text is not.
    const fs::path exe = os::PathFromUtf8(s.exeDir);
    std::error_code ec;
    if (!names.shareFolder.empty()) {
#ifdef _WIN32
        // A Windows game's folder has the program at its top, share/<name> beside it.
        const fs::path share = (exe / "share" / os::PathFromUtf8(names.shareFolder)).lexically_normal();
#else
        const fs::path share =
            (exe / ".." / "share" / os::PathFromUtf8(names.shareFolder)).lexically_normal();
#endif
        if (fs::is_directory(share, ec)) s.roots.push_back(os::Utf8(share));
    }
    if (!names.buildTreeNote.empty()) {
        if (std::ifstream note(exe / os::PathFromUtf8(names.buildTreeNote)); note) {
            for (std::string line; std::getline(note, line);)
                if (!line.empty()) s.roots.push_back(line);
        }
    }
    return s;
}

// Found once for the names in use, again when they change.
struct Shipped {
    std::mutex mutex;
    ShippedNames names;
    std::optional<ShippedRoots> found;
};

Shipped& ShippedState() {
    static Shipped shipped;
    return shipped;
}

ShippedRoots ShippedNow() {
    auto& s = ShippedState();
    std::lock_guard lock(s.mutex);
    if (!s.found) s.found = FindShipped(s.names);
    return *s.found;
}

struct InUse {
    std::mutex mutex;  // background loads read the roots
    std::optional<std::vector<std::string>> roots;
};

InUse& Current() {
    static InUse current;
    return current;
}

}  // namespace

std::vector<std::string> RootsFor(const std::string& assetDir, const std::string& generatedAssetDir) {
    std::vector<std::string> roots;
    if (!assetDir.empty()) roots.push_back(assetDir);
    if (!generatedAssetDir.empty()) roots.push_back(generatedAssetDir);
    for (const auto& r : ShippedNow().roots) roots.push_back(r);
    return roots;
}

std::vector<std::string> Roots() {
    auto& c = Current();
    {
        std::lock_guard lock(c.mutex);
        if (c.roots) return *c.roots;
    }
    return ShippedNow().roots;
}

void SetRoots(std::vector<std::string> roots) {
    auto& c = Current();
    std::lock_guard lock(c.mutex);
    c.roots = std::move(roots);
}

std::optional<std::string> Find(std::string_view path, const std::vector<std::string>& roots) {
    if (path.empty()) return std::nullopt;
    if (IsFullPath(path)) {
        std::string p(path);
        if (Exists(p)) return p;
        return std::nullopt;
    }
    for (const auto& root : roots) {
        std::string p = Join(root, path);
        if (Exists(p)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> Find(std::string_view path) {
    return Find(path, Roots());
}

std::optional<std::string> FindGiven(std::string_view path, const std::vector<std::string>& roots) {
    std::error_code ec;
    const std::string p(path);
    if (!p.empty() && fs::exists(os::PathFromUtf8(p), ec))
        return p;  // a folder too: the reader says what it is
    return Find(path, roots);
}

bool ReadFullPath(const std::string& fullPath, std::string& out, std::string* error) {
    SDL_RWops* rw = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (!rw) {
        if (error) *error = "cannot open " + fullPath + ": " + SDL_GetError();
        return false;
    }
    out.clear();
    const Sint64 size = SDL_RWsize(rw);
    if (size > 0) out.reserve(static_cast<size_t>(size));
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const size_t n = SDL_RWread(rw, buffer, 1, sizeof buffer);
        if (n == 0) {
            // 0 is the end of the file or a read error; only the size tells them apart.
            if (size >= 0 && static_cast<Sint64>(out.size()) < size) ok = false;
            break;
        }
        out.append(buffer, n);
    }
    SDL_RWclose(rw);
    if (!ok && error) *error = "cannot read " + fullPath + " to its end";
    return ok;
}

bool Read(std::string_view path, const std::vector<std::string>& roots, std::string& out,
          std::string* error) {
    auto found = Find(path, roots);
    if (!found) {
        if (error)
            *error = IsFullPath(path) ? "no file " + std::string(path)
                                      : "no file " + std::string(path) + " in " + DescribeRoots(roots);
        return false;
    }
    return ReadFullPath(*found, out, error);
}

bool Read(std::string_view path, std::string& out, std::string* error) {
    return Read(path, Roots(), out, error);
}

std::vector<std::string> List(std::string_view folder, std::string_view suffix) {
    std::set<std::string> names;
    for (const auto& root : Roots()) {
        if (root.empty()) continue;  // a package's assets cannot be listed
        std::error_code ec;
        for (fs::directory_iterator it(os::PathFromUtf8(Join(root, folder)), ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = os::Utf8(it->path().filename());
            if (name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                it->is_regular_file(ec))
                names.insert(name);
        }
    }
    return {names.begin(), names.end()};
}

std::string DescribeRoots(const std::vector<std::string>& roots) {
    if (roots.empty()) return "(no asset folder)";
    std::string s;
    for (const auto& r : roots) {
        if (!s.empty()) s += ", ";
        s += r.empty() ? std::string("(the package's assets)") : r;
    }
    return s;
}

std::string SaveDirectory(const std::string& appName) {
#if defined(__linux__) && !defined(__ANDROID__)
    // An empty XDG_DATA_HOME means unset (XDG base directories); SDL would take it as
    // the top of the file system and save into /<appName>.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && !*xdg) {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return "";
        return (fs::path(home) / ".local" / "share" / appName).string();
    }
#endif
    // No organisation: the folder is the app's name alone, where saves have always been.
    char* pref = SDL_GetPrefPath("", appName.c_str());
    if (!pref) return "";
    std::string dir = pref;
    SDL_free(pref);
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    // SDL makes the folder; the settings make it again when they first store, so a run
    // that stops before storing anything leaves nothing behind.
    std::error_code ec;
    const fs::path d = os::PathFromUtf8(dir);
    if (!fs::is_symlink(d, ec) && fs::is_directory(d, ec) && fs::is_empty(d, ec)) fs::remove(d, ec);
    return dir;
}

std::string ExecutableDirectory() {
    return ShippedNow().exeDir;
}

void SetShippedNames(ShippedNames names) {
    auto& s = ShippedState();
    std::lock_guard lock(s.mutex);
    // Every World of the game names them again: the same names keep what was found.
    if (names.shareFolder == s.names.shareFolder && names.buildTreeNote == s.names.buildTreeNote) return;
    s.names = std::move(names);
    s.found.reset();
}

ShippedNames GetShippedNames() {
    auto& s = ShippedState();
    std::lock_guard lock(s.mutex);
    return s.names;
}

}  // namespace engine::files
