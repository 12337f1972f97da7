/*
 * Turns the text of a JSON array into records of string members by way of simdjson's DOM. Text
 * that does not parse, or whose top level is not an array, sets the error and yields no records.
 * Smaller mismatches only add a warning, and reading goes on.
 */
#include "platform/core/JsonRecords.h"

#include <simdjson.h>

#include "platform/files/Files.h"

namespace engine {

const std::string* JsonRecord::Find(std::string_view name) const {
    // With duplicate names the first member in file order is found.
    for (auto& [k, v] : members)
        if (k == name) return &v;
    return nullptr;
}

JsonRecordsResult ParseJsonRecords(std::string_view text) {
    JsonRecordsResult result;
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    // simdjson reads past the end of its input, hence the padded copy. A nonzero code means
    // failure, here and in the get calls below.
    if (auto err = parser.parse(simdjson::padded_string(text)).get(doc)) {
        result.error = std::string("not valid JSON: ") + simdjson::error_message(err);
        return result;
    }
    simdjson::dom::array array;
    if (doc.get_array().get(array)) {
        result.error = "the top level is not an array";
        return result;
    }
    size_t index = 0;
    for (simdjson::dom::element el : array) {
        // Added before the type is known, so record numbers match element numbers: [{"a":"x"}, 5]
        // gives two records, the second with isObject false and the warning "element 1 is not an
        // object".
        JsonRecord& rec = result.records.emplace_back();
        simdjson::dom::object obj;
        if (el.get_object().get(obj)) {
            rec.isObject = false;
            result.warnings.push_back("element " + std::to_string(index) + " is not an object");
        } else {
            for (auto field : obj) {
                std::string_view value;
                if (field.value.get_string().get(value)) {
                    result.warnings.push_back("element " + std::to_string(index) + ": member '" +
                                              std::string(field.key) + "' is not a string");
                    continue;
                }
                rec.members.emplace_back(std::string(field.key), std::string(value));
            }
        }
        ++index;
    }
    return result;
}

bool ReadTextFile(const std::string& path, std::string& out, std::string& error) {
    return files::Read(path, out, &error);
}

}  // namespace engine
