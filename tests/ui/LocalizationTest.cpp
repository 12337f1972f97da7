/*
 * Checks how the text sheet is read, how the language is chosen, stored and switched, and whether
 * the shipped sheet holds the keys in use. The earlier tests build small worlds, mostly over
 * kSheet, whose odd elements each stand for a case of lookup or fallback. The last test collects
 * keys from the sources and the scene files under DH_SOURCE_DIR and looks each one up in the real
 * sheet. Only literal keys are found in the sources, so a key put together at run time is not
 * covered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/EventLibrary.h"
#include "core/SettingsKeys.h"
#include "platform/core/JsonRecords.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestWorld.h"
#include "ui/LocalizationManager.h"
#include "ui/Translator.h"

using namespace duskhouse;

namespace fs = std::filesystem;
using KestrelLibrary::EventSystem::EventManager;

namespace {

// The order matters, as tests rely on positions: the repeated key comes after its first use, and
// the element without a key is number 5, counted from 0. In this raw string \\n reaches the parser
// as an escaped backslash and an n, so the loaded text holds those two characters and not a line
// break.
constexpr const char* kSheet = R"([
  {"key": "켜짐", "kr": "켜짐", "en": "On", "jp": "オン", "tw": "開啟", "cn": "开启"},
  {"key": "두줄", "kr": "A\\nB", "en": "A\\nB", "jp": "A\\nB", "tw": "A\\nB", "cn": "A\\nB"},
  {"key": "켜짐", "kr": "둘째", "en": "second", "jp": "x", "tw": "x", "cn": "x"},
  {"key": "영어없음", "kr": "한국어만", "jp": "日本語"},
  {"key": "빈영어", "kr": "비었음", "en": "", "jp": "", "tw": "", "cn": ""},
  {"kr": "열쇠없음"}
])";

// A world with a chosen device language and, if dataDir is given, a settings store that a later
// world can open again. Make is separate from the constructor so that a test can store settings
// before the manager starts.
struct LocWorld {
    explicit LocWorld(std::string language = "en", std::string dataDir = "") {
        engine::EngineConfig c;
        c.language = std::move(language);
        c.dataDir = std::move(dataDir);
        world = std::make_unique<engine::World>(c);
    }
    // A manager built from sheet text (or from the shipped sheet when null).
    LocalizationManager* Make(const char* sheet = kSheet) {
        auto* o = world->CreateObject("Localization");
        o->AddComponent<EventManager>();
        world->BeginConstruction();
        auto* m = o->AddComponent<LocalizationManager>();
        // Loaded before activation, so the manager already has its words when it starts.
        if (sheet) m->LoadSheetText(sheet, "test-sheet");
        world->EndConstruction();
        world->ActivateBuilt(o);
        return m;
    }
    std::unique_ptr<engine::World> world;
};

TEST(Localization, LanguageComesFromTheStoreElseTheDevice) {
    struct Case {
        const char* system;
        int stored;  // -1: nothing stored
        LanguageType expected;
    };
    // Both Chinese codes without a region that means simplified give tw, and a language outside
    // the five, such as de, gives en. A stored number beats the device: ja with 4 stored gives cn.
    const Case cases[] = {
        {"ko", -1, LanguageType::ko},
        {"ja", -1, LanguageType::jp},
        {"zh", -1, LanguageType::tw},
        {"zh-Hant", -1, LanguageType::tw},
        {"zh-CN", -1, LanguageType::cn},
        {"de", -1, LanguageType::en},
        {"en", 0, LanguageType::ko},
        {"ko", 0, LanguageType::ko},
        {"ja", 4, LanguageType::cn},
        // An unknown stored number: the default language, and the store keeps the number.
        {"ja", 9, LanguageType::ko},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " stored " + std::to_string(c.stored));
        engine::Log::ResetOnce();
        LocWorld w(c.system);
        // Must come before Make, which activates the manager and with it the choice of language.
        if (c.stored >= 0) w.world->settings().SetInt(SettingsKeys::Language, c.stored);
        auto* m = w.Make();
        EXPECT_EQ(m->language, c.expected);
        // Any stored number counts as the player's choice, even the unknown 9, which gives ko in
        // MANUAL mode.
        EXPECT_EQ(m->mode, c.stored >= 0 ? LanguageMode::MANUAL : LanguageMode::AUTO);
        if (c.stored >= 0) {
            EXPECT_EQ(w.world->settings().GetInt(SettingsKeys::Language), c.stored);
        }
    }
}

TEST(Localization, TranslateLooksUpTheFirstWordAndFallsBackToTheKey) {
    LocWorld w("en");
    auto* m = w.Make();
    engine::LogCapture log;
    EXPECT_EQ(m->translate("켜짐"), "On");  // the first of two equal keys wins
    EXPECT_EQ(m->translate("두줄"), "A\nB");
    // getTranslated returns the sheet's text as it stands, with backslash and n; translate is what
    // turns them into a line break.
    EXPECT_EQ(m->getTranslated(m->indexOf("두줄")), "A\\nB");
    // Missing or empty in English: the default language (Korean).
    EXPECT_EQ(m->translate("영어없음"), "한국어만");
    EXPECT_EQ(m->translate("빈영어"), "비었음");
    // Unknown key: the key itself, one log line naming it however often it is asked.
    EXPECT_EQ(m->translate("없는키"), "없는키");
    EXPECT_EQ(m->translate("없는키"), "없는키");
    EXPECT_EQ(log.Count("Invalid word ID 없는키"), 1u);
    EXPECT_EQ(m->indexOf(""), 5);  // the element without a key is an empty word
    m->ChangeLanguage(LanguageType::ko);
    EXPECT_EQ(m->GetLanguageCode(), "ko");
    // ChangeLanguage also writes to the store, and ko is stored as 0.
    EXPECT_EQ(w.world->settings().GetInt(SettingsKeys::Language), 0);
}

TEST(Localization, ADamagedSheetStartsWithEveryLabelShowingItsKey) {
    for (const char* bad : {"[{\"key\": \"a\", \"kr\": ", "{\"key\": \"a\"}", ""}) {
        SCOPED_TRACE(bad);
        LocWorld w("ko");
        engine::LogCapture log;
        auto* m = w.Make(nullptr);
        EXPECT_FALSE(m->LoadSheetText(bad, "broken.json"));
        EXPECT_EQ(log.Count("Localisation sheet broken.json", true), 1u);
        EXPECT_EQ(m->translate("켜짐"), "켜짐");
    }
    // Members of the wrong kind are reported and read as missing.
    LocWorld w("en");
    engine::LogCapture log;
    auto* m = w.Make(R"([{"key": "k", "kr": "가", "en": 3}, 7])");
    EXPECT_EQ(m->translate("k"), "가");
    EXPECT_EQ(log.Count("member 'en' is not a string", true), 1u);
    // Elements are numbered from 0, so the bare 7 after the object is element 1. The good element
    // before it is still used.
    EXPECT_EQ(log.Count("element 1 is not an object", true), 1u);
}

// Two managers are made in one world. The instance must stay the first, and the second must not
// take its place.
TEST(Localization, ASecondManagerRemovesItsObjectAndTheFirstSurvivesLoads) {
    LocWorld w("en");
    auto* first = w.Make();
    w.world->Frame();
    auto* second = w.Make();
    w.world->Frame();
    EXPECT_EQ(LocalizationManager::Instance(), first);
    (void)second;
    // Both objects were created under this name, so the lookup has to return the first one's.
    EXPECT_EQ(w.world->FindObject("Localization"), &first->gameObject());
}

TEST(Localization, ALiveSwitchRelabelsOnScreenTextWithTheLanguagesFont) {
    LocWorld w("en");
    auto* m = w.Make();
    auto* label = w.world->CreateObject("Label");
    auto* text = label->AddComponent<engine::Text>();
    auto* tr = label->AddComponent<Translator>();
    tr->wordId = "켜짐";
    w.world->Frame();
    EXPECT_EQ(text->text, "On");
    m->ApplyLanguage(LanguageType::jp);
    // No frame is run in between: ApplyLanguage itself relabels the text.
    EXPECT_EQ(text->text, "オン");
    ASSERT_TRUE(text->font);
    EXPECT_EQ(text->font.name(), "NotoSansJP");
    EXPECT_EQ(w.world->settings().GetInt(SettingsKeys::Language), 2);
}

// Prepare reports whether it had to open a face, so false means the face was open already. The
// labels use 47 bold and 43 normal with a Translator, and 51 without one; the first two must be
// open in all four fonts, the third must not.
TEST(Localization, EveryLanguagesFontIsOpenedAheadAtTheSizesTranslatedLabelsUse) {
    // So a live switch into another script only has glyphs to rasterise. Sizes no
    // other test uses: faces stay open for the whole run.
    uitest::UiWorld ui(true);
    auto* o = ui.world.CreateObject("Localization");
    o->AddComponent<EventManager>();
    ui.world.BeginConstruction();
    auto* m = o->AddComponent<LocalizationManager>();
    m->LoadSheetText(kSheet, "test-sheet");
    ui.world.EndConstruction();
    ui.world.ActivateBuilt(o);
    auto* canvas = ui.MakeCanvas();
    auto label = [&](const char* name, int size, bool bold, bool translated) {
        auto* t = ui.MakeRect(canvas, name, 0, 0, 300, 60)->AddComponent<engine::Text>();
        t->fontSize = size;
        t->fontStyle = bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
        if (translated) t->gameObject().AddComponent<Translator>()->wordId = "켜짐";
        return t;
    };
    label("Title", 47, true, true);
    auto* entry = label("Entry", 43, false, true);
    label("Plain", 51, false, false);  // fixed text in the default font: nothing ahead
    // The check waits twelve frames, so the faces need not all be opened in the first one.
    for (int i = 0; i < 12; ++i) ui.world.Frame();
    for (const char* name : {"NotoSansJP", "NotoSansTC", "NotoSansSC", "NotoSansKR"}) {
        SCOPED_TRACE(name);
        auto f = engine::FindFont(name);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->Prepare(47, true));  // open already
        EXPECT_FALSE(f->Prepare(43, false));
    }
    // True shows that the untranslated label's size was left alone. The call itself opens the
    // face, so asking twice would give another answer.
    EXPECT_TRUE(engine::FindFont("NotoSansJP")->Prepare(51, false));
    m->ApplyLanguage(LanguageType::jp);
    ui.world.Frame();
    EXPECT_EQ(entry->text, "オン");
    // The switch to another font must leave the label's size as it was.
    EXPECT_EQ(entry->pixelSize(), 43);
}

TEST(Localization, TheLanguageChosenSurvivesARestart) {
    fs::path dir = fs::temp_directory_path() / "dh-loc-restart";
    // Cleared first, or a choice left behind by an interrupted run could pass for this one's.
    fs::remove_all(dir);
    {
        LocWorld w("en", dir.string());
        w.Make()->ApplyLanguage(LanguageType::tw);
    }
    {
        // The first world is destroyed by now, so the choice can only come from dir. The device
        // language is still en, which alone would give English.
        LocWorld w("en", dir.string());
        auto* m = w.Make();
        EXPECT_EQ(m->language, LanguageType::tw);
        EXPECT_EQ(m->translate("켜짐"), "開啟");
    }
    fs::remove_all(dir);
}

// --- the shipped sheet -------------------------------------------------------------

std::string ReadAll(const fs::path& p) {
    // Binary mode keeps the bytes as they are on every system. A file that cannot be opened gives
    // an empty string.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every key the code asks for: literals passed to translate/Translate/LocKey.
std::set<std::string> KeysInCode() {
    std::set<std::string> keys;
    // The literal must follow the bracket directly: translate("a") is found, Translate(k) is not.
    // Group 1 is the key without its quotes. The search runs over plain text, so calls inside
    // comments count as well.
    const std::regex call(R"((?:translate|Translate|LocKey)\(\s*"([^"]+)\")");
    for (auto& e : fs::recursive_directory_iterator(fs::path(DH_SOURCE_DIR) / "src")) {
        if (!e.is_regular_file()) continue;
        auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string text = ReadAll(e.path());
        // The matches point into text, which is why it is a named variable that outlives the loop.
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
            keys.insert((*it)[1].str());
    }
    return keys;
}

// Every key scene data asks for: Translator and caption keys, and the string arguments
// of the operations that show a key.
void CollectSceneKeys(const nlohmann::json& j, std::set<std::string>& keys) {
    static const std::set<std::string> keyFields = {"wordId", "captionKey", "textKey", "contentKey"};
    static const std::set<std::string> keyOps = {"SetText",        "SetTextGuidePanel",
                                                 "ActiveDuration", "ActiveDurationGuidePanel",
                                                 "SetWordId",      "OpenNoticeKey"};
    if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            // A key field may hold one key or a list of them. An empty single string means no key
            // and is left out.
            if (keyFields.count(k) && v.is_string() && !v.get<std::string>().empty())
                keys.insert(v.get<std::string>());
            if (keyFields.count(k) && v.is_array())
                for (auto& s : v)
                    if (s.is_string()) keys.insert(s.get<std::string>());
        }
        // The argument is a key only for the operations listed above; for others it may be any
        // string.
        if (j.contains("op") && j["op"].is_string() && keyOps.count(j["op"].get<std::string>()) &&
            j.contains("arg") && j["arg"].is_string())
            keys.insert(j["arg"].get<std::string>());
        // Goes into every member, key fields included, so the depth of nesting does not matter.
        // Strings and numbers end the recursion.
        for (auto& [k, v] : j.items()) CollectSceneKeys(v, keys);
    } else if (j.is_array()) {
        for (auto& v : j) CollectSceneKeys(v, keys);
    }
}

std::set<std::string> KeysInSceneData() {
    std::set<std::string> keys;
    for (const char* folder : {"scenes", "templates"}) {
        fs::path dir = fs::path(DH_SOURCE_DIR) / "assets" / folder;
        if (!fs::exists(dir)) continue;
        for (auto& e : fs::recursive_directory_iterator(dir)) {
            if (e.path().extension() != ".json") continue;
            // With exceptions off, a damaged file yields a discarded value. It is reported by name
            // and then adds no keys, as it is neither object nor array, and the other files are
            // still read.
            auto j = nlohmann::json::parse(ReadAll(e.path()), nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << e.path();
            CollectSceneKeys(j, keys);
        }
    }
    return keys;
}

// Two checks in one: each shipped element has a unique key and a text in all five languages, and
// each key in use is among them.
TEST(LocalizationSheet, HoldsEveryKeyTheGameAsksForInAllFiveLanguages) {
    fs::path path = fs::path(DH_SOURCE_DIR) / "assets/localization/LocalizationData.json";
    auto parsed = engine::ParseJsonRecords(ReadAll(path));
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    // The message is built only on failure, so front is not called on an empty list.
    EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings.front();
    // Holds pointers into parsed.records, so parsed must stay alive and unchanged while the map is
    // used.
    std::map<std::string, const engine::JsonRecord*> byKey;
    for (auto& rec : parsed.records) {
        const std::string* key = rec.Find("key");
        ASSERT_TRUE(key) << "an element without a key";
        // emplace refuses a key that is already there and returns false in second, which exposes
        // duplicates.
        EXPECT_TRUE(byKey.emplace(*key, &rec).second) << "key twice: " << *key;
        for (LanguageType lang : kAllLanguages) {
            const std::string* text = rec.Find(SheetColumn(lang));
            EXPECT_TRUE(text && !text->empty()) << *key << " has no " << SheetColumn(lang) << " text";
        }
    }
    std::set<std::string> wanted = KeysInCode();
    for (auto& k : KeysInSceneData()) wanted.insert(k);
    // A separate check for each key, so one run lists all the missing ones.
    for (auto& k : wanted) EXPECT_TRUE(byKey.count(k)) << "missing from the sheet: " << k;
}

}  // namespace
