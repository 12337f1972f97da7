/*
 * Parses the notice description into sections, label sets and one clause id, choosing how to read
 * each top-level member by its value type and key. ParsePermissionDocument wraps ParseDocument,
 * which hands arrays to ReadSection and reads label objects itself; both use ReadString for the
 * required texts. Errors stay as local as possible: bad JSON fails the document, while a bad
 * clause or label set marks only its own section and the others are still read.
 */
#include "platform/services/PermissionDocument.h"

#include <nlohmann/json.hpp>

namespace engine::services {

namespace {

using nlohmann::json;

// Returns false with a message that starts with the place, such as "US"[2]: "Url" is missing, and
// leaves out untouched in that case. An empty text is accepted.
bool ReadString(const json& o, const char* key, std::string& out, std::string& error,
                const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) {
        error = where + ": \"" + key + "\" is missing";
        return false;
    }
    if (!it->is_string()) {
        error = where + ": \"" + key + "\" is not text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

PermissionSection ReadSection(const std::string& name, const json& array) {
    PermissionSection section;
    section.clauses.reserve(array.size());
    for (size_t i = 0; i < array.size(); ++i) {
        const std::string where = "\"" + name + "\"[" + std::to_string(i) + "]";
        const json& c = array[i];
        if (!c.is_object()) {
            section.error = where + " is not an object";
            return section;
        }
        PermissionClauseRecord r;
        // An alias of the section's own error, so whatever ReadString reports is already in place
        // when the section is returned early. The clauses before the bad one stay in the list, so
        // callers must look at the error and not just at the clauses.
        std::string& e = section.error;
        if (!ReadString(c, "Url", r.url, e, where) || !ReadString(c, "Text", r.text, e, where) ||
            !ReadString(c, "TextView", r.textView, e, where))
            return section;
        auto page = c.find("Page");
        if (page == c.end() || !page->is_number_integer()) {
            e = where + ": \"Page\" is " + (page == c.end() ? "missing" : "not a whole number");
            return section;
        }
        r.page = page->get<int>();
        auto compulsory = c.find("compulsory");
        if (compulsory == c.end() || !compulsory->is_boolean()) {
            e = where + ": \"compulsory\" is " + (compulsory == c.end() ? "missing" : "not true or false");
            return section;
        }
        r.compulsory = compulsory->get<bool>();
        section.clauses.push_back(std::move(r));
    }
    return section;
}

}  // namespace

namespace {
PermissionDocument ParseDocument(std::string_view text) {
    PermissionDocument doc;
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        // A syntax error or a number that does not fit (1e400) alike.
        doc.error = std::string("not JSON: ") + e.what();
        return doc;
    }
    if (!root.is_object()) {
        doc.error = "not a JSON object";
        return doc;
    }
    for (const auto& [key, value] : root.items()) {
        // Arrays are tested first, so an array is read as a section whatever its key is, even one
        // ending in "_Text".
        if (value.is_array()) {
            doc.sections.emplace(key, ReadSection(key, value));
        } else if (key.size() > 5 && key.ends_with("_Text")) {
            // Drops the five characters of the suffix: "US_Text" becomes "US", the key under which
            // both the labels and their error are stored. A bare "_Text" fails the length test
            // above and is ignored.
            const std::string section = key.substr(0, key.size() - 5);
            if (!value.is_object()) {
                doc.labelErrors[section] = "\"" + key + "\" is not an object";
                continue;
            }
            PermissionLabelRecord l;
            std::string error;
            const std::string where = "\"" + key + "\"";
            // The chain stops at the first text that fails, so the error names that one. Labels
            // are stored only when all eight were read, which means a section has either a full
            // set or an error.
            const bool ok = ReadString(value, "Title", l.title, error, where) &&
                            ReadString(value, "AllAgree", l.allAgree, error, where) &&
                            ReadString(value, "Start", l.start, error, where) &&
                            ReadString(value, "Continue", l.continueLabel, error, where) &&
                            ReadString(value, "Agree", l.agree, error, where) &&
                            ReadString(value, "Disagree", l.disagree, error, where) &&
                            ReadString(value, "AgainSetting", l.againSetting, error, where) &&
                            ReadString(value, "TimeFormat", l.timeFormat, error, where);
            if (ok)
                doc.labels.emplace(section, std::move(l));
            else
                doc.labelErrors[section] = error;
        } else if (key == "EU_GDPR" && value.is_number_integer()) {
            doc.euGdpr = value.get<int>();
        }
    }
    return doc;
}
}  // namespace

PermissionDocument ParsePermissionDocument(std::string_view text) {
    // Nothing the description holds may end the program: any other failure of the
    // reader becomes the document's error.
    try {
        return ParseDocument(text);
    } catch (const std::exception& e) {
        PermissionDocument doc;
        doc.error = std::string("unreadable: ") + e.what();
        return doc;
    }
}

}  // namespace engine::services
