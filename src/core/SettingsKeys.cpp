/*
 * Checks stored settings against the type each key is meant to have. The expected type comes from
 * a fixed mapping, a mismatch is logged once per key, and the report over the whole key list runs
 * the same check just for its warnings.
 */
#include "core/SettingsKeys.h"

#include "platform/core/Log.h"

namespace duskhouse {

namespace SettingsKeys {

namespace {
using Type = engine::Settings::Type;

const char* Name(Type type) {
    switch (type) {
        case Type::Int:
            return "an integer";
        case Type::Float:
            return "a number with a fraction";
        case Type::String:
            return "text";
    }
    return "?";
}
}  // namespace

Type TypeOf(std::string_view key) {
    if (key == volumeBGM || key == volumeSFX || key == brightness) return Type::Float;
    if (key == installVer || key == PermissionSaveData) return Type::String;
    return Type::Int;
}

bool IsStored(const engine::Settings& settings, const std::string& key) {
    const Type want = TypeOf(key);
    if (settings.HasKey(key, want)) return true;
    // Absent under every type is the ordinary unset case, so it gets no warning.
    if (!settings.HasKey(key)) return false;
    // Finds the type actually stored, for the message: brightness kept as text is reported as
    // "text, not a number with a fraction".
    for (Type other : {Type::Int, Type::Float, Type::String}) {
        if (!settings.HasKey(key, other)) continue;
        engine::Log::Once("settings.mistyped." + key, engine::LogLevel::Warning,
                          "Settings: " + settings.filePath() + ": \"" + key + "\" is stored as " +
                              Name(other) + ", not " + Name(want) + "; it reads as absent");
    }
    return false;
}

void ReportMistypedKeys(const engine::Settings& settings) {
    for (const char* key : All) IsStored(settings, key);
}

}  // namespace SettingsKeys

}  // namespace duskhouse
