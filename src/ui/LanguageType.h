#pragma once
// The display languages. The numbers are stored ("Language") and written in scene
// data, so they are fixed.

#include <array>
#include <cstdint>
#include <string_view>

namespace duskhouse {

enum class LanguageType : int32_t {
    ko = 0,
    en = 1,
    jp = 2,
    tw = 3,
    cn = 4,
};
inline constexpr int32_t kLanguageCount = 5;

inline constexpr std::array<LanguageType, kLanguageCount> kAllLanguages = {
    LanguageType::ko, LanguageType::en, LanguageType::jp, LanguageType::tw, LanguageType::cn};

inline bool IsKnownLanguage(LanguageType lang) {
    auto v = static_cast<int32_t>(lang);
    return v >= 0 && v < kLanguageCount;
}

// "ko", "en", "jp", "tw", "cn" (the enumeration's names).
inline std::string_view LanguageName(LanguageType lang) {
    switch (lang) {
        case LanguageType::ko:
            return "ko";
        case LanguageType::en:
            return "en";
        case LanguageType::jp:
            return "jp";
        case LanguageType::tw:
            return "tw";
        case LanguageType::cn:
            return "cn";
    }
    return "unknown";
}

// The sheet's column of each language ("kr" for Korean).
inline std::string_view SheetColumn(LanguageType lang) {
    return lang == LanguageType::ko ? std::string_view("kr") : LanguageName(lang);
}

}  // namespace duskhouse
