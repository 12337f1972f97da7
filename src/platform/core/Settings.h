#pragma once
// Stored settings: integers, floats and strings by key in one JSON file under the
// user's data directory. Every write replaces the file atomically (write a
// temporary, flush, rename); a damaged file is moved aside and reported, and the
// game starts on defaults. A single unusable entry reads as its key's default and the
// rest of the file is kept. A key holds one type: reading it as another gives the default.
// Non-finite floats are refused, so what is written always reads back.

#include <map>
#include <string>
#include <variant>

namespace engine {

class Settings {
public:
    enum class Type { Int, Float, String };

    // Opens (or starts) the store in `directory`, creating the directory if needed.
    explicit Settings(std::string directory);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;
    // Held, and held as `type`.
    bool HasKey(const std::string& key, Type type) const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    const std::string& filePath() const { return path_; }
    // The user's data directory for a game: the platform's folder for the app named
    // `folderName` (files::SaveDirectory: $XDG_DATA_HOME/<folderName> or
    // ~/.local/share/<folderName> on Linux).
    static std::string DefaultDirectory(const std::string& folderName);

private:
    using Value = std::variant<int, float, std::string>;
    void Load();
    bool Save();
    std::string dir_;
    std::string path_;
    std::map<std::string, Value> values_;
    bool writable_ = true;  // false: a damaged file that could not be set aside stays as it is
};

// The current world's store.
Settings& GetSettings();

}  // namespace engine
