#pragma once
// The word table: every text the player sees, looked up by key in the display
// language. The manager reads the sheet (assets/localization/<name>.json, a JSON array
// of {"key", "kr", "en", "jp", "tw", "cn"}) when it is created, chooses the language
// once (the stored choice, else the device's language) and keeps itself alive across
// scene loads. A second manager in a later scene removes its whole object.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Singletone.h"
#include "platform/core/Assets.h"
#include "platform/text/Font.h"
#include "ui/LanguageType.h"

namespace engine {
class Text;
}

namespace duskhouse {

enum class LanguageMode : int32_t { AUTO = 0, MANUAL = 1 };

struct Translated {
    LanguageType lang = LanguageType::ko;
    std::string str;
};

struct Word {
    std::string id;
    std::vector<Translated> str;
};

class LocalizationManager : public Singletone<LocalizationManager> {
public:
    struct Fonts {
        LanguageType lang = LanguageType::ko;
        engine::Asset<engine::Font> font;
    };

    // Scene data. The sheet's name under assets/localization/ (empty: "LocalizationData").
    std::string localizationSheetData;
    LanguageMode mode = LanguageMode::AUTO;
    LanguageType defaultLanguage = LanguageType::ko;
    // One font per language as parallel arrays (language i uses font i); empty: the
    // Noto face drawing that language's forms.
    std::vector<LanguageType> fontLanguages;
    std::vector<engine::Asset<engine::Font>> fontAssets;

    // Runtime.
    std::vector<Word> words;
    LanguageType language = LanguageType::ko;
    std::vector<Fonts> fonts;
    engine::Asset<engine::Font> currentFont;

    // The text of `id` in the display language with every backslash-n made a line
    // break. A key the table lacks, or a text missing in both the display and the
    // default language, gives the key itself and one log line naming it.
    std::string translate(const std::string& id);
    // Position of the first word with this key (exact comparison), or -1.
    int indexOf(const std::string& id) const;
    // The raw text of word `index` in the display language, else the default one,
    // else "" (logged). An empty text counts as missing.
    std::string getTranslated(int index) const;
    // Sets the display language and stores it under "Language". Labels and the
    // current font are left as they are (see ApplyLanguage).
    void ChangeLanguage(LanguageType lang);
    // The live switch of the settings screen: ChangeLanguage, the language's font,
    // every translated label refilled, UPDATE_TARGET_LANGUAGE posted.
    void ApplyLanguage(LanguageType lang);
    void ApplyLanguageByNumber(int lang) { ApplyLanguage(static_cast<LanguageType>(lang)); }
    // "en", "jp", "tw", "cn", or "ko" for Korean and any other value.
    std::string GetLanguageCode() const;
    engine::Asset<engine::Font> getLanguageFont() const { return currentFont; }
    engine::Asset<engine::Font> getLanguageFont(LanguageType lan) const;
    // Builds `words` from the sheet (also done on creation when `words` is empty).
    void GetSheetData();
    // Builds `words` from sheet text; `where` names it in log lines. False if the text
    // is not a readable sheet (the table is then empty).
    bool LoadSheetText(const std::string& text, const std::string& where);
    // Diagnostic: every text of one language in one log line.
    void logAllText(LanguageType lang) const;

    // The sheet's file for a sheet name (empty: the default sheet).
    static std::string SheetPath(const std::string& name);

protected:
    void Awake() override;
    void Update() override;

private:
    void ChooseCurrentFont();
    // Opens, one a frame, the face of every language's font at each size and weight the
    // translated labels use, so a live switch into a script only rasterises glyphs.
    void PrepareLanguageFaces();
    const std::string* Find(int index, LanguageType lang) const;

    std::set<std::pair<int, bool>> preparedSizes_;  // every language's face is open
    std::vector<std::pair<int, bool>> labelSizes_;  // scratch
};

// Marks a localisation key held in a constant, so the sheet check finds it:
//   constexpr const char* kOn = LocKey("켜짐");
// Keys written straight into a translate or Translate call are found as well.
constexpr const char* LocKey(const char* key) {
    return key;
}

// The manager's translate, or the key itself (logged once) when there is no manager.
std::string Translate(const std::string& id);

// Gives a label the display language's font, so Han characters take the language's
// regional forms (nothing without a manager or a font).
void UseLanguageFont(engine::Text& label);

}  // namespace duskhouse
