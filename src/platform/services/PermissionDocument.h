#pragma once
// Reads the permission-notice description: sections of clauses per region ("US",
// "KR", "EU", ...), a label set per section ("US_Text", ...) and the clause id of
// the EU's optional privacy clause ("EU_GDPR"). Nothing here decides which section
// a device gets; that is the notice's rule.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

struct PermissionClauseRecord {
    std::string url;       // "Url"
    int page = 0;          // "Page", the clause id
    std::string text;      // "Text"
    std::string textView;  // "TextView"
    bool compulsory = false;
};

struct PermissionLabelRecord {
    std::string title, allAgree, start, continueLabel, agree, disagree, againSetting, timeFormat;
};

struct PermissionSection {
    std::vector<PermissionClauseRecord> clauses;
    // Not empty when a clause of the section is unusable: what and where.
    std::string error;
};

struct PermissionDocument {
    // Empty when the text parsed as a JSON object; else what went wrong and where.
    std::string error;
    std::map<std::string, PermissionSection, std::less<>> sections;    // the array members
    std::map<std::string, PermissionLabelRecord, std::less<>> labels;  // the "<section>_Text" objects
    std::map<std::string, std::string, std::less<>> labelErrors;       // per "<section>_Text"
    int euGdpr = -1;                                                   // "EU_GDPR"; -1 when absent
};

PermissionDocument ParsePermissionDocument(std::string_view text);

}  // namespace engine::services
