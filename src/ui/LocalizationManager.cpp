/*
 * Holds the word table and the fonts, and answers text lookups for the current language. Awake
 * loads the sheet, settles the language from the stored choice, the system or the scene's setting,
 * and then picks the matching font. A lookup goes from key to index to text, falling back to the
 * default language and finally to the key itself, so a gap in the sheet stays visible on screen.
 * ApplyLanguage changes the language at run time and has the labels and event listeners refreshed.
 * Update prepares font faces ahead of such a switch.
 */
#include "ui/LocalizationManager.h"

#include "core/EventLibrary.h"
#include "core/SettingsKeys.h"
#include "platform/core/JsonRecords.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Text.h"
#include "ui/Translator.h"

namespace duskhouse {

using engine::Log::Info;
using engine::Log::Warning;

namespace {

// Order of a word's texts, as the table is built.
constexpr LanguageType kSheetOrder[] = {LanguageType::ko, LanguageType::en, LanguageType::jp,
                                        LanguageType::cn, LanguageType::tw};

const char* DefaultFontName(LanguageType lang) {
    switch (lang) {
        case LanguageType::jp:
            return "NotoSansJP";
        case LanguageType::tw:
            return "NotoSansTC";
        case LanguageType::cn:
            return "NotoSansSC";
        // Korean and English share this font, as does a value outside the enumeration.
        default:
            return "NotoSansKR";
    }
}

// The sheet may hold a line break as two characters, a backslash and an n. Each pair becomes one
// newline, and the search goes on just after it.
std::string ReplaceLineBreaks(std::string s) {
    size_t at = 0;
    while ((at = s.find("\\n", at)) != std::string::npos) {
        s.replace(at, 2, "\n");
        at += 1;
    }
    return s;
}

}  // namespace

std::string LocalizationManager::SheetPath(const std::string& name) {
    // An empty name gives "localization/LocalizationData.json".
    return engine::AssetPath("localization/" + (name.empty() ? std::string("LocalizationData") : name) +
                             ".json");
}

void LocalizationManager::Awake() {
    if (LocalizationManager* live = Instance(); live && live != this) {
        // The first manager stays; this one goes with its whole object.
        gameObject().world().Destroy(&gameObject());
        return;
    }
    if (!AwakeSingletone()) return;

    // A table that is already filled is kept, not read again.
    if (words.empty()) GetSheetData();

    engine::Settings& store = engine::GetSettings();
    // A stored choice wins over the mode set in the scene. Switching to MANUAL also skips the
    // system language below, even when the stored number turns out to be unknown.
    if (SettingsKeys::IsStored(store, SettingsKeys::Language)) {
        mode = LanguageMode::MANUAL;
        language = static_cast<LanguageType>(store.GetInt(SettingsKeys::Language));
        if (!IsKnownLanguage(language)) {
            // Kept as stored; shown in the default language until a language is chosen.
            Warning("Stored Language " + std::to_string(static_cast<int>(language)) +
                    " is not a known language; using " + std::string(LanguageName(defaultLanguage)));
            language = defaultLanguage;
        }
    }
    // The system reports ISO codes, so "ja" maps to jp, and "zh" needs the script to tell cn from
    // tw. Any other language gets English.
    if (mode == LanguageMode::AUTO) {
        std::string sys = engine::Device::SystemLanguage();
        if (sys == "ko")
            language = LanguageType::ko;
        else if (sys == "ja")
            language = LanguageType::jp;
        else if (sys == "zh")
            language = engine::Device::SystemChineseScript() == engine::Device::ChineseScript::Simplified
                           ? LanguageType::cn
                           : LanguageType::tw;
        else
            language = LanguageType::en;
    }

    if (fonts.empty()) {
        // The two lists are paired by position up to the shorter one: three languages with two
        // fonts give two pairs.
        size_t n = std::min(fontLanguages.size(), fontAssets.size());
        for (size_t i = 0; i < n; ++i) fonts.push_back({fontLanguages[i], fontAssets[i]});
        if (fontLanguages.size() != fontAssets.size())
            Warning("LocalizationManager on " + gameObject().Path() +
                    ": fontLanguages and fontAssets differ in length; the extra entries are ignored");
        // With no pairs at all, each language gets its built-in font name.
        if (fonts.empty())
            for (LanguageType lang : kAllLanguages)
                fonts.push_back({lang, engine::Asset<engine::Font>::Load(DefaultFontName(lang))});
    }
    // Has to follow both steps above, as it matches the settled language against the filled font
    // list.
    ChooseCurrentFont();

    // The manager may sit below other objects, so the top of its hierarchy is what gets kept
    // across scene loads.
    engine::GameObject* root = &gameObject();
    while (root->parent()) root = root->parent();
    gameObject().world().DontDestroyOnLoad(root);
}

void LocalizationManager::Update() {
    PrepareLanguageFaces();
}

void LocalizationManager::PrepareLanguageFaces() {
    // Only where text is drawn: without an output a switch rasterises nothing, and
    // headless runs (tests, replays) should not pay for faces they may never use.
    engine::RenderSystem* rs = engine::GetRenderSystem();
    if (!rs || !rs->renderer()) return;
    // One face a frame (0.5-1.5 ms each), while the player reads the screen.
    labelSizes_.clear();
    Translator::LanguageLabelSizes(gameObject().world(), labelSizes_);
    // Prepare returning true ends this frame's work. A size is recorded only after every font has
    // returned false for it, and is then skipped on later frames.
    for (const auto& size : labelSizes_) {
        if (preparedSizes_.count(size)) continue;
        for (const auto& f : fonts)
            if (f.font && f.font->Prepare(size.first, size.second)) return;
        preparedSizes_.insert(size);
    }
}

// The first entry for a language wins. If neither the language nor the default has one,
// currentFont keeps its earlier value.
void LocalizationManager::ChooseCurrentFont() {
    for (auto& f : fonts)
        if (f.lang == language) {
            currentFont = f.font;
            return;
        }
    for (auto& f : fonts)
        if (f.lang == defaultLanguage) {
            currentFont = f.font;
            Info("Set current font FAIL, Set Default font");
            return;
        }
}

void LocalizationManager::GetSheetData() {
    std::string path = SheetPath(localizationSheetData);
    std::string text, error;
    if (!engine::ReadTextFile(path, text, error)) {
        engine::Log::Error("Localisation sheet: " + error + "; every text shows its key");
        // Emptied on failure, so lookups return their keys instead of texts from an earlier sheet.
        words.clear();
        return;
    }
    LoadSheetText(text, path);
}

// Replaces the whole table. A parse error leaves it empty and returns false, while warnings are
// logged and the records still load.
bool LocalizationManager::LoadSheetText(const std::string& text, const std::string& where) {
    words.clear();
    engine::JsonRecordsResult parsed = engine::ParseJsonRecords(text);
    if (!parsed.error.empty()) {
        engine::Log::Error("Localisation sheet " + where + ": " + parsed.error +
                           "; every text shows its key");
        return false;
    }
    for (auto& w : parsed.warnings) Warning("Localisation sheet " + where + ": " + w);
    words.reserve(parsed.records.size());
    for (auto& rec : parsed.records) {
        Word& word = words.emplace_back();
        const std::string* key = rec.Find("key");
        // A record without a key keeps its empty entry, so word indexes still match record
        // positions.
        if (!key) continue;
        word.id = *key;
        word.str.reserve(5);
        for (LanguageType lang : kSheetOrder) {
            const std::string* value = rec.Find(SheetColumn(lang));
            // A missing column is stored as an empty text, which Find treats as no translation.
            word.str.push_back({lang, value ? *value : std::string()});
        }
    }
    return true;
}

// A linear search: with duplicate keys the first record is used, and -1 means not found.
int LocalizationManager::indexOf(const std::string& id) const {
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i].id == id) return static_cast<int>(i);
    return -1;
}

// The index must be valid, as it isn't checked here; getTranslated does that first. The returned
// pointer leads into words and goes stale when the table is reloaded.
const std::string* LocalizationManager::Find(int index, LanguageType lang) const {
    for (auto& t : words[index].str)
        if (t.lang == lang) return t.str.empty() ? nullptr : &t.str;
    return nullptr;
}

std::string LocalizationManager::getTranslated(int index) const {
    if (index < 0 || index >= static_cast<int>(words.size())) return {};
    if (const std::string* s = Find(index, language)) return *s;
    if (const std::string* s = Find(index, defaultLanguage)) {
        // The log key holds both word and language, so a gap is reported once for each pair and
        // not on every lookup.
        engine::Log::Once("loc-missing:" + words[index].id + ":" + std::string(LanguageName(language)),
                          engine::LogLevel::Warning,
                          "No " + std::string(LanguageName(language)) + " text for '" + words[index].id +
                              "'; showing " + std::string(LanguageName(defaultLanguage)));
        return *s;
    }
    engine::Log::Once("loc-nodefault:" + words[index].id, engine::LogLevel::Warning,
                      "There is no translated default words: " + words[index].id);
    return {};
}

std::string LocalizationManager::translate(const std::string& id) {
    int index = indexOf(id);
    if (index < 0) {
        engine::Log::Once("loc-invalid:" + id, engine::LogLevel::Warning, "Invalid word ID " + id);
        return id;
    }
    std::string s = getTranslated(index);
    // Empty means that neither the language nor the default has a text; the key is shown instead.
    if (s.empty()) return id;
    return ReplaceLineBreaks(std::move(s));
}

// Only sets and stores the language. Font, labels and listeners are left to ApplyLanguage.
void LocalizationManager::ChangeLanguage(LanguageType lang) {
    language = lang;
    engine::GetSettings().SetInt(SettingsKeys::Language, static_cast<int>(lang));
}

void LocalizationManager::ApplyLanguage(LanguageType lang) {
    // Checked before anything changes, so an unknown number is neither stored nor applied.
    if (!IsKnownLanguage(lang)) {
        Warning("ApplyLanguage: " + std::to_string(static_cast<int>(lang)) + " is not a known language");
        return;
    }
    ChangeLanguage(lang);
    mode = LanguageMode::MANUAL;
    // The font comes before the refill and the event, because listeners such as GuidePanel call
    // UseLanguageFont, which reads currentFont.
    ChooseCurrentFont();
    Translator::RefillAll(gameObject().world());
    if (auto* bus = KestrelLibrary::EventSystem::EventLibrary::Instance())
        bus->PostNotification(KestrelLibrary::EventSystem::EVENT_TYPE::UPDATE_TARGET_LANGUAGE, this);
}

std::string LocalizationManager::GetLanguageCode() const {
    // An unknown language is reported as "ko".
    return std::string(IsKnownLanguage(language) ? LanguageName(language) : LanguageName(LanguageType::ko));
}

engine::Asset<engine::Font> LocalizationManager::getLanguageFont(LanguageType lan) const {
    for (auto& f : fonts)
        if (f.lang == lan) return f.font;
    // Reached when the language has no entry; the default language's font is tried next, then an
    // empty asset is returned.
    Info("Set current font FAIL, Set Default font");
    for (auto& f : fonts)
        if (f.lang == defaultLanguage) return f.font;
    return {};
}

void LocalizationManager::logAllText(LanguageType lang) const {
    std::string all;
    for (auto& w : words)
        for (auto& t : w.str)
            if (t.lang == lang) {
                all += t.str;
                // One text for each word is enough; the texts are joined without a separator.
                break;
            }
    Info("All " + std::string(LanguageName(lang)) + " Text : " + all);
}

void UseLanguageFont(engine::Text& label) {
    // Without a manager or a current font the label keeps the font it has.
    if (auto* m = LocalizationManager::Instance(); m && m->currentFont) label.font = m->currentFont;
}

// Can be called without a manager: the key comes back unchanged, with one warning for each key.
std::string Translate(const std::string& id) {
    if (LocalizationManager* m = LocalizationManager::Instance()) return m->translate(id);
    engine::Log::Once("loc-nomanager:" + id, engine::LogLevel::Warning,
                      "No localisation manager for word ID " + id);
    return id;
}

DH_REGISTER_COMPONENT(LocalizationManager, Singletone<LocalizationManager>) {
    t.Field<&LocalizationManager::localizationSheetData>("localizationSheetData");
    t.Field<&LocalizationManager::mode>("mode");
    t.Field<&LocalizationManager::defaultLanguage>("defaultLanguage");
    t.Field<&LocalizationManager::fontLanguages>("fontLanguages");
    t.Field<&LocalizationManager::fontAssets>("fontAssets");
    // Registered under the plain name, though the method bound to it is the one that takes a
    // number.
    t.Op<&LocalizationManager::ApplyLanguageByNumber>("ApplyLanguage");
}

}  // namespace duskhouse
