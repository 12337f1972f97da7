/*
 * Keeps the table of command-line flags and builds the checks their values must pass.
 * FlagRegistrar objects fill the table, FindFlag looks a name up in it, and CheckFlagValue runs
 * the check stored with the flag. The makers in flagcheck pair a test with the wording shown when
 * it fails, so the two have to change together.
 */
#include "platform/core/Flags.h"

#include <charconv>
#include <filesystem>
#include <limits>

#include "platform/core/Os.h"

namespace engine {

// A function-local static is built at first use, so registrars that are static objects in other
// source files can run in any order.
std::vector<FlagInfo>& RegisteredFlags() {
    static std::vector<FlagInfo> flags;
    return flags;
}

FlagRegistrar::FlagRegistrar(std::string name, std::string valueName, std::string help, FlagCheck check) {
    RegisteredFlags().push_back({std::move(name), std::move(valueName), std::move(help), std::move(check)});
}

// The first entry wins if a name is registered twice. The pointer leads into the vector, so a
// later registration may invalidate it.
const FlagInfo* FindFlag(std::string_view name) {
    for (auto& f : RegisteredFlags())
        if (f.name == name) return &f;
    return nullptr;
}

std::optional<std::string> CheckFlagValue(const FlagInfo& flag, const std::string& value) {
    if (!flag.check.test || flag.check.test(value)) return std::nullopt;
    return flag.name + ": '" + value + "' is not accepted (expected " + flag.check.accepted + ")";
}

std::optional<int64_t> ParseWholeNumber(std::string_view text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text.front() == '+') return std::nullopt;
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // "12x" stops at the x, so p is not end; a number too large for int64_t sets ec. Both give
    // nothing.
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

namespace flagcheck {

FlagCheck Integer(int64_t lo, int64_t hi) {
    return {"a whole number from " + std::to_string(lo) + " to " + std::to_string(hi),
            [lo, hi](const std::string& s) {
                auto v = ParseWholeNumber(s);
                return v && *v >= lo && *v <= hi;
            }};
}

FlagCheck OneOf(std::vector<std::string> values) {
    std::string accepted;
    // The separator depends on the position: values a, b, c read "a, b or c".
    for (size_t i = 0; i < values.size(); ++i)
        accepted += (i == 0 ? "" : i + 1 == values.size() ? " or " : ", ") + values[i];
    return {accepted, [values = std::move(values)](const std::string& s) {
                for (auto& v : values)
                    if (v == s) return true;
                return false;
            }};
}

FlagCheck NonEmpty(std::string accepted) {
    return {std::move(accepted), [](const std::string& s) { return !s.empty(); }};
}

FlagCheck OutputFile() {
    return {"a file path in an existing folder, not a folder", [](const std::string& s) {
                namespace fs = std::filesystem;
                if (s.empty()) return false;
                // The error_code overloads report a failed lookup as false instead of throwing.
                std::error_code ec;
                const fs::path p = os::PathFromUtf8(s);
                if (fs::is_directory(p, ec)) return false;
                fs::path parent = p.parent_path();
                // A bare "out.png" has an empty parent, which means the current folder.
                return parent.empty() || fs::is_directory(parent, ec);
            }};
}

FlagCheck InputFile() {
    return {"an existing file", [](const std::string& s) {
                std::error_code ec;
                return !s.empty() && std::filesystem::is_regular_file(os::PathFromUtf8(s), ec);
            }};
}

}  // namespace flagcheck

}  // namespace engine
