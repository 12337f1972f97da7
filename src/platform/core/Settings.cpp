/*
 * Keeps typed values in a map and mirrors them to one JSON file. Construction settles the paths
 * and runs the load, which fills the map, or leaves it empty when the file is absent or damaged.
 * Getters read the map alone, while a change edits the map first and then rewrites the whole file.
 * The path and the writable flag, both settled during construction, decide whether that rewrite
 * touches the disk.
 */
#include "platform/core/Settings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>
#include <type_traits>

#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "platform/core/SaveFolder.h"
#include "platform/files/Files.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
constexpr const char* kFileName = "settings.json";

// An entry {"i": int} / {"f": float} / {"s": string}, or nothing when it is none of
// them or its number does not fit its type.
std::optional<std::variant<int, float, std::string>> ReadEntry(const nlohmann::json& v) {
    // Exactly one member is required, so an entry such as {"i": 1, "f": 2} is refused rather than
    // resolved by lookup order.
    if (!v.is_object() || v.size() != 1) return std::nullopt;
    if (auto i = v.find("i"); i != v.end()) {
        // The JSON library parses non-negative integers as unsigned and negative ones as signed,
        // so each is range-checked in its own type. 3000000000 fails here, is kept out of the
        // signed branch below and ends as nullopt instead of wrapping to a negative int.
        if (i->is_number_unsigned() && i->get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max()))
            return i->get<int>();
        if (i->is_number_integer() && !i->is_number_unsigned()) {
            const int64_t n = i->get<int64_t>();
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                return static_cast<int>(n);
        }
        return std::nullopt;
    }
    if (auto f = v.find("f"); f != v.end()) {
        if (!f->is_number()) return std::nullopt;
        const double d = f->get<double>();
        // The range is checked while the value is still a double: 1e39 is finite there but beyond
        // the largest float (about 3.4e38), and converting it would be undefined.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
        return static_cast<float>(d);
    }
    if (auto s = v.find("s"); s != v.end() && s->is_string()) return s->get<std::string>();
    return std::nullopt;
}
}  // namespace

std::string Settings::DefaultDirectory(const std::string& folderName) {
    // Tries the platform's folder, then XDG_DATA_HOME, then HOME, then the current folder. A
    // variable that is set but empty counts as unset. With HOME=/home/u and folder name Foo the
    // result is /home/u/.local/share/Foo; the last resort is Foo-data under the current folder.
    if (std::string dir = files::SaveDirectory(folderName); !dir.empty()) return dir;
    Log::Warning("The platform names no folder for the game's data; looking for one by hand");
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return os::Utf8(os::PathFromUtf8(xdg) / os::PathFromUtf8(folderName));
    if (const char* home = std::getenv("HOME"); home && *home)
        return os::Utf8(os::PathFromUtf8(home) / ".local" / "share" / os::PathFromUtf8(folderName));
    std::error_code ec;
    return os::Utf8(fs::current_path(ec) / os::PathFromUtf8(folderName + "-data"));
}

// An empty directory keeps the store in memory only (tests, benchmarks).
Settings::Settings(std::string directory)
    : Settings(std::move(directory), [](const std::string& from, const std::string& to) {
          std::error_code ec;
          fs::rename(os::PathFromUtf8(from), os::PathFromUtf8(to), ec);
          return ec;
      }) {}

// The move is passed in so that its outcome can be chosen by the caller; an error code that tests
// true means the file stayed where it was. Both members must be set before Load, which may call
// moveAside_.
Settings::Settings(std::string directory, MoveFile moveAside)
    : dir_(std::move(directory)), moveAside_(std::move(moveAside)) {
    // Leaves path_ empty, which is what Save checks to skip the disk.
    if (dir_.empty()) return;
    std::error_code ec;
    // The folder's name is UTF-8 (a player's name may not be ASCII).
    fs::create_directories(os::PathFromUtf8(dir_), ec);
    if (ec) Log::Error("Cannot create the data directory " + dir_ + ": " + ec.message());
    path_ = os::Utf8(os::PathFromUtf8(dir_) / kFileName);
    Load();
}

void Settings::Load() {
    std::error_code ec;
    // A temporary left by a write that was cut off: the real file still holds the last
    // complete state, so the temporary is simply dropped.
    std::string tmp = path_ + ".tmp";
    if (fs::exists(os::PathFromUtf8(tmp), ec)) {
        fs::remove(os::PathFromUtf8(tmp), ec);
        Log::Warning("Removed an unfinished settings write: " + tmp);
    }
    // No file yet is a normal start: the map stays empty, the store stays writable and the next
    // save creates the file.
    if (!fs::exists(os::PathFromUtf8(path_), ec)) return;
    std::string text;
    {
        // Closed before a damaged file is moved aside: an open file cannot be moved on Windows.
        std::ifstream in(os::PathFromUtf8(path_), std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        text = buf.str();
    }
    std::string problem;
    try {
        auto j = nlohmann::json::parse(text);
        if (!j.is_object() || !j.contains("values") || !j["values"].is_object())
            throw std::runtime_error("no \"values\" object");
        // Filled separately and moved into values_ at the end, so an exception part way through
        // cannot leave half of the entries in the store.
        std::map<std::string, Value> loaded;
        // One bad entry costs only its own key: it reads as that key's default.
        for (auto& [key, v] : j["values"].items()) {
            if (auto value = ReadEntry(v))
                loaded[key] = std::move(*value);
            else
                Log::Warning("Stored settings file " + path_ + ": the entry for key \"" + key +
                             "\" is not a usable value (" + v.dump() + "); that key reads as its default");
        }
        values_ = std::move(loaded);
        return;
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // Set the damaged file aside (never overwrite an earlier one) and start on defaults.
    std::string aside = path_ + ".damaged-" + std::to_string(std::time(nullptr));
    // Two damaged files within the same second would share a name, so a counter is added until the
    // name is free: .damaged-1000, then .damaged-1000-1, then .damaged-1000-2.
    for (int n = 1; fs::exists(os::PathFromUtf8(aside), ec); ++n)
        aside = path_ + ".damaged-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
    ec = moveAside_(path_, aside);
    values_.clear();
    if (ec) {
        // It could not be set aside: keep it as it is and never write over it.
        writable_ = false;
        Log::Error("Stored settings file " + path_ + " is damaged (" + problem +
                   ") and could not be moved aside (" + ec.message() +
                   "); it is left untouched, the game starts on defaults and keeps changes in memory");
        return;
    }
    Log::Error("Stored settings file " + path_ + " is damaged (" + problem + "); moved it to " + aside +
               " and started on defaults");
}

// Writes the whole map, not just the changed key. A memory-only store reports success; a store
// whose damaged file could not be moved reports failure without touching it.
bool Settings::Save() {
    if (path_.empty()) return true;
    if (!writable_) return false;
    nlohmann::json values = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        // The one-letter tag records the type, so a float 2 returns as a float and not as an int.
        // These tags must match the ones ReadEntry looks up.
        if (auto* i = std::get_if<int>(&v))
            values[k] = {{"i", *i}};
        else if (auto* f = std::get_if<float>(&v))
            values[k] = {{"f", *f}};
        else
            values[k] = {{"s", std::get<std::string>(v)}};
    }
    nlohmann::json doc = {{"version", 1}, {"values", values}};
    std::string text = doc.dump(2) + "\n";
    std::string tmp = path_ + ".tmp";
    switch (os::ReplaceFileContents(tmp, path_, text)) {
        case os::WriteResult::Ok:
            SaveFolderChanged();
            return true;
        case os::WriteResult::CannotOpen:
            Log::Error("Cannot write stored settings to " + tmp);
            return false;
        case os::WriteResult::WriteFailed:
            Log::Error("Writing stored settings to " + tmp + " failed; the previous file is kept");
            return false;
        case os::WriteResult::CannotReplace:
            Log::Error("Cannot replace " + path_ + "; the previous file is kept");
            return false;
    }
    return false;
}

// Numbers are not converted between types: after SetInt("k", 3), GetFloat("k", 1.5f) gives 1.5.
int Settings::GetInt(const std::string& key, int d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return d;
}

float Settings::GetFloat(const std::string& key, float d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return d;
}

std::string Settings::GetString(const std::string& key, const std::string& d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return d;
}

bool Settings::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

bool Settings::HasKey(const std::string& key, Type type) const {
    // The comparison below relies on Type listing its enumerators in the order of Value's
    // alternatives; Float is 1 and float is alternative 1. Reordering either one alone would make
    // keys report the wrong type.
    static_assert(std::is_same_v<std::variant_alternative_t<static_cast<size_t>(Type::Float), Value>, float>);
    auto it = values_.find(key);
    return it != values_.end() && it->second.index() == static_cast<size_t>(type);
}

// Replaces whatever type the key held. The result of Save is not passed on, so after a failed
// write the new value still holds in memory for this run.
void Settings::SetInt(const std::string& key, int value) {
    values_[key] = value;
    Save();
}
void Settings::SetFloat(const std::string& key, float value) {
    // JSON has no infinities: such a value would come back as a damaged entry.
    if (!std::isfinite(value)) {
        Log::Warning("Stored settings: refused a value that is not a finite number for key \"" + key +
                     "\"; the stored value is kept");
        return;
    }
    values_[key] = value;
    Save();
}
void Settings::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    Save();
}
void Settings::DeleteKey(const std::string& key) {
    // erase returns 0 for an unknown key, which spares a rewrite of an unchanged file.
    if (values_.erase(key)) Save();
}
void Settings::DeleteAll() {
    values_.clear();
    Save();
}

}  // namespace engine
