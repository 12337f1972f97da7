#pragma once
// Command-line flags. Facilities declare their own flags statically; the app parses
// argv against the table, `--help` prints it, and values land in EngineConfig::extra
// (keyed by the flag name without dashes) unless the app maps them to a field.

#include <string>
#include <vector>

namespace engine {

struct FlagInfo {
    std::string name;       // "--screenshot"
    std::string valueName;  // "FILE"; empty for a switch
    std::string help;
};

struct FlagRegistrar {
    FlagRegistrar(std::string name, std::string valueName, std::string help);
};

std::vector<FlagInfo>& RegisteredFlags();

}  // namespace engine
