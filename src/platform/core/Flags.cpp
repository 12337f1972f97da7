#include "platform/core/Flags.h"

namespace engine {

std::vector<FlagInfo>& RegisteredFlags() {
    static std::vector<FlagInfo> flags;
    return flags;
}

FlagRegistrar::FlagRegistrar(std::string name, std::string valueName, std::string help) {
    RegisteredFlags().push_back({std::move(name), std::move(valueName), std::move(help)});
}

}  // namespace engine
