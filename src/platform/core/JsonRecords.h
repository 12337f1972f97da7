#pragma once
// Reads a JSON array of flat objects whose members are strings (tables written by
// hand or exported from a spreadsheet: the localisation sheet). Members that are not
// strings, and elements that are not objects, are reported and read as empty.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct JsonRecord {
    // Members in file order; only string members are kept.
    std::vector<std::pair<std::string, std::string>> members;
    bool isObject = true;
    // The value of `name`, or null when the member is absent.
    const std::string* Find(std::string_view name) const;
};

struct JsonRecordsResult {
    std::vector<JsonRecord> records;
    // Empty when the text parsed; else what went wrong and where.
    std::string error;
    // One line per element or member that was skipped ("element 3: 'en' is a number").
    std::vector<std::string> warnings;
};

JsonRecordsResult ParseJsonRecords(std::string_view text);

// The whole file as text, a logical path found in the asset roots or a full path;
// false (with `error` set) when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& out, std::string& error);

}  // namespace engine
