#pragma once
// Every key the game keeps in the device's stored settings, spelled in this one place.
// Types as stored: booleans are integers 0/1 (read with GetStoredBool, any non-zero
// integer is true); "Language" is the LanguageType number.
//
// | key                      | type   | when absent             | written by                  |
// |--------------------------|--------|-------------------------|-----------------------------|
// | gameCount                | int    | 0                       | DataManager::SetGameCount   |
// | allRetryCount            | int    | 0                       | DataManager::SetAllRetryCount |
// | isPurchasNoAds           | bool   | not owned               | DataManager::PurchaseNoAds  |
// | isActiveShadow           | bool   | decided on first run    | DataManager                 |
// | isClear                  | bool   | false                   | the ending                  |
// | installVer               | string | written "1.0.0" once    | analytics                   |
// | isCompletedRateUsPopUp   | bool   | absent until shown      | the rate-us popup           |
// | Language                 | int    | device language         | choosing a language         |
// | PermissionSaveData       | string | empty                   | the permission notice       |
// | volumeBGM                | float  | 1.0                     | sound manager               |
// | volumeSFX                | float  | 1.0                     | sound manager               |
// | isActiveCaption          | bool   | true (captions on)      | the settings popup          |
// | brightness               | float  | 0.5 (as drawn)          | the settings popup          |
// | isFullScreen             | bool   | false (a window)        | the settings popup          |
// | keyWalkUp .. keyWalkRight| int    | W, S, A, D (Key numbers)| the settings popup          |
// | keyFlashlight            | int    | F                       | the settings popup          |

#include <array>
#include <string>
#include <string_view>

#include "platform/core/Settings.h"

namespace duskhouse {

namespace SettingsKeys {
inline constexpr const char* gameCount = "gameCount";
inline constexpr const char* allRetryCount = "allRetryCount";
inline constexpr const char* isPurchasNoAds = "isPurchasNoAds";
inline constexpr const char* isActiveShadow = "isActiveShadow";
inline constexpr const char* isClear = "isClear";
inline constexpr const char* installVer = "installVer";
inline constexpr const char* isCompletedRateUsPopUp = "isCompletedRateUsPopUp";
inline constexpr const char* Language = "Language";
inline constexpr const char* PermissionSaveData = "PermissionSaveData";
inline constexpr const char* volumeBGM = "volumeBGM";
inline constexpr const char* volumeSFX = "volumeSFX";
inline constexpr const char* isActiveCaption = "isActiveCaption";
inline constexpr const char* brightness = "brightness";
inline constexpr const char* isFullScreen = "isFullScreen";
inline constexpr const char* keyWalkUp = "keyWalkUp";
inline constexpr const char* keyWalkDown = "keyWalkDown";
inline constexpr const char* keyWalkLeft = "keyWalkLeft";
inline constexpr const char* keyWalkRight = "keyWalkRight";
inline constexpr const char* keyFlashlight = "keyFlashlight";

// Every key above, for wiping all saved data.
inline constexpr std::array<const char*, 19> All = {
    gameCount,
    allRetryCount,
    isPurchasNoAds,
    isActiveShadow,
    isClear,
    installVer,
    isCompletedRateUsPopUp,
    Language,
    PermissionSaveData,
    volumeBGM,
    volumeSFX,
    isActiveCaption,
    brightness,
    isFullScreen,
    keyWalkUp,
    keyWalkDown,
    keyWalkLeft,
    keyWalkRight,
    keyFlashlight,
};
}  // namespace SettingsKeys

namespace SettingsKeys {
// The type each key is stored as (the table above); a key not listed is taken as an int.
engine::Settings::Type TypeOf(std::string_view key);
// Whether `key` holds a value of its own type. A value of another type (a damaged or
// hand-edited file) reads as absent, with one line naming the key; it is left stored.
bool IsStored(const engine::Settings& settings, const std::string& key);
// Says once for each key stored with the wrong type that it reads as absent.
void ReportMistypedKeys(const engine::Settings& settings);
}  // namespace SettingsKeys

// Booleans live in the store as the integers 0 and 1.
inline bool GetStoredBool(const engine::Settings& settings, const std::string& key,
                          bool defaultValue = false) {
    if (!SettingsKeys::IsStored(settings, key)) return defaultValue;
    return settings.GetInt(key, defaultValue ? 1 : 0) != 0;
}
inline void SetStoredBool(engine::Settings& settings, const std::string& key, bool value) {
    settings.SetInt(key, value ? 1 : 0);
}
inline bool GetStoredBool(const std::string& key, bool defaultValue = false) {
    return GetStoredBool(engine::GetSettings(), key, defaultValue);
}
inline void SetStoredBool(const std::string& key, bool value) {
    SetStoredBool(engine::GetSettings(), key, value);
}

}  // namespace duskhouse
