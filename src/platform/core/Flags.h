#pragma once
// Command-line flags. Facilities declare their own flags statically; the app parses
// argv against the table, `--help` prints it, and values land in EngineConfig::extra
// (keyed by the flag name without dashes) unless the app maps them to a field.
// A flag with a value carries the check its value must pass: the app refuses a value
// that fails it before anything starts (exit 2, one line naming flag, value and what
// is accepted), so no facility has to guess what a bad value meant.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What a flag's value must be: `accepted` is said in --help and in the error line.
struct FlagCheck {
    std::string accepted;                          // "a whole number from 0 to 1000"
    std::function<bool(const std::string&)> test;  // empty: anything goes
};

struct FlagInfo {
    std::string name;       // "--screenshot"
    std::string valueName;  // "FILE"; empty for a switch
    std::string help;
    FlagCheck check;
};

struct FlagRegistrar {
    FlagRegistrar(std::string name, std::string valueName, std::string help, FlagCheck check = {});
};

std::vector<FlagInfo>& RegisteredFlags();
const FlagInfo* FindFlag(std::string_view name);

// An error line for `value` of `flag`, or nothing when the value is accepted.
std::optional<std::string> CheckFlagValue(const FlagInfo& flag, const std::string& value);

// Whole decimal numbers only: no sign unless lo < 0, no spaces, no trailing text.
std::optional<int64_t> ParseWholeNumber(std::string_view text);

namespace flagcheck {
FlagCheck Integer(int64_t lo, int64_t hi);
FlagCheck OneOf(std::vector<std::string> values);
FlagCheck NonEmpty(std::string accepted);
// A file that can be written: not empty, not a directory, in a folder that exists.
FlagCheck OutputFile();
// A file that exists and is not a directory.
FlagCheck InputFile();
}  // namespace flagcheck

}  // namespace engine
