#pragma once
// The terms-and-privacy notice shown on a phone's first start: its outcome, its
// clauses and the stored choices.

#include <cstdint>
#include <string>
#include <string_view>

namespace duskhouse {

namespace Orbis::Content {

// What the caller of the notice hears.
enum class PermissionState : int32_t {
    PermissionSuccessed = 0,     // completed now
    PermissionJsonNotFound = 1,  // no section for the region nor the "US" fallback
    PermissionLoadError = 2,     // the description does not read
    PermissionEnded = 3,         // completed before: choices are stored
};

constexpr std::string_view ToString(PermissionState s) {
    switch (s) {
        case PermissionState::PermissionSuccessed:
            return "PermissionSuccessed";
        case PermissionState::PermissionJsonNotFound:
            return "PermissionJsonNotFound";
        case PermissionState::PermissionLoadError:
            return "PermissionLoadError";
        case PermissionState::PermissionEnded:
            return "PermissionEnded";
    }
    return "Unknown";
}

// One clause of the notice.
struct PermissionData {
    std::string pageUrl;
    int pageIndex = 0;  // the clause id
    std::string text;
    bool compulsory = false;
};

// One stored choice.
struct PermissionResultData {
    int clauseId = 0;
    bool isAgree = false;
};

// The description built into the program.
struct PermissionJson {
    static const char* const permissionJsonData;
};

}  // namespace Orbis::Content

}  // namespace duskhouse
