// Every label of every shipped screen and popup, laid out in each of the five languages
// on the real canvases, must stay inside its box. The screens are loaded as shipped,
// every part of them shown at once, and the labels that code fills are given each text
// the code can give them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/DataManager.h"
#include "ghosts/GameOverUIController.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/PermissionManager.h"
#include "ui/CaptionPanel.h"
#include "ui/KeyRebindButton.h"
#include "ui/LocalizationManager.h"
#include "ui/PopUp.h"
#include "ui/PopUp_Setting.h"

using namespace duskhouse;

namespace fs = std::filesystem;

namespace {

// The sheet's keys that start with a prefix (the hints and captions code shows).
std::vector<std::string> KeysStartingWith(const std::string& prefix) {
    std::ifstream in(LocalizationManager::SheetPath(""));
    const auto sheet = nlohmann::json::parse(in);
    std::vector<std::string> keys;
    for (const auto& w : sheet)
        if (w.contains("key") && w["key"].get<std::string>().rfind(prefix, 0) == 0)
            keys.push_back(w["key"].get<std::string>());
    return keys;
}

void ShowAll(engine::GameObject& o) {
    o.SetActive(true);
    for (engine::GameObject* c : o.children()) ShowAll(*c);
}

class LabelFit {
public:
    LabelFit(const char* scene, bool mobile, const char* region) {
        engine::EngineConfig c;
        c.headless = true;
        c.mobile = mobile;
        if (region) c.extra["region"] = region;
        c.dataDir = dir.string();
        fs::remove_all(dir);
        world = std::make_unique<engine::World>(c);
        world->CreateRegisteredSystems();
        world->scenes().LoadSceneNow(scene);
        world->RunFrames(3);
        for (engine::Canvas* canvas : world->FindAll<engine::Canvas>(true))
            if (canvas->isRootCanvas()) ShowAll(canvas->gameObject());
        world->Frame();
        where = std::string(scene) + (mobile ? " (phone" : " (desktop") +
                (region ? std::string(", ") + region : "") + ")";
    }
    ~LabelFit() {
        world.reset();
        fs::remove_all(dir);
    }

    // Lays out and notes every shown label that leaves its box.
    void Check(const std::string& state) {
        world->Frame();
        for (engine::Text* t : world->FindAll<engine::Text>()) {
            if (!t->enabled() || t->text.empty()) continue;
            checked.insert(t->gameObject().Path());
            auto* rt = t->GetComponent<engine::RectTransform>();
            if (!rt) continue;
            const engine::RectF box = rt->rect();
            // The last line needs its glyphs' height, not the room below them that the
            // font's line height adds (a single CJK line is taller than its em).
            const float scale = t->fontSize > 0 ? t->pixelSize() / static_cast<float>(t->fontSize) : 1.0f;
            const float leading = scale > 0 ? (t->layout().lineHeight - t->pixelSize()) / scale : 0.0f;
            const bool tall = t->preferredHeight() - leading > box.h + 1.0f;
            const bool wide = t->horizontalOverflow == engine::HorizontalWrapMode::Overflow &&
                              t->preferredWidth() > box.w + 1.0f;
            if ((tall || wide) && seen.insert(t->gameObject().Path() + "|" + t->text).second)
                faults.push_back(where + " " + state + ": " + t->gameObject().Path() + " \"" + t->text +
                                 "\" is " + std::to_string(static_cast<int>(t->preferredWidth())) + "x" +
                                 std::to_string(static_cast<int>(t->preferredHeight())) + " in a " +
                                 std::to_string(static_cast<int>(box.w)) + "x" +
                                 std::to_string(static_cast<int>(box.h)) + " box");
        }
    }
    // Each text in turn in one label, checked after each.
    void CheckEach(const char* path, const std::vector<std::string>& texts, const std::string& state) {
        engine::GameObject* o = world->FindObject(path);
        if (!o) return;
        auto* label = o->GetComponent<engine::Text>();
        const std::string kept = label->text;
        for (const std::string& s : texts) {
            label->SetText(s);
            Check(state);
        }
        label->SetText(kept);
    }

    fs::path dir = fs::temp_directory_path() / "dh-labelfit";
    std::unique_ptr<engine::World> world;
    std::string where;
    std::vector<std::string> faults;
    std::set<std::string> seen;     // each label and text once
    std::set<std::string> checked;  // the labels laid out
};

std::vector<std::string> TextsOf(const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (const auto& k : keys) out.push_back(Translate(k));
    return out;
}

}  // namespace

TEST(LabelFit, EveryLabelOfEveryScreenFitsItsBoxInEveryLanguage) {
    const std::vector<std::string> hints = [] {
        auto k = KeysStartingWith("가이드");
        for (auto& x : KeysStartingWith("인게임하단텍스트")) k.push_back(x);
        return k;
    }();
    const std::vector<std::string> captions = KeysStartingWith("자막");
    const std::vector<std::string> notices = {"구매복원완료팝업", "광고로딩팝업", "네트워크확인문구"};
    std::vector<std::string> faults;
    struct Screen {
        const char* scene;
        bool mobile;
        const char* region;  // the phone's first start shows this region's permission notice
    };
    for (const Screen s :
         {Screen{"Logo", false, nullptr}, Screen{"Title", false, nullptr}, Screen{"Title", true, "US"},
          Screen{"Title", true, "KR"}, Screen{"Title", true, "DE"}, Screen{"InGame", false, nullptr},
          Screen{"InGame", true, nullptr}}) {
        LabelFit fit(s.scene, s.mobile, s.region);
        for (int lang = 0; lang < 5; ++lang) {
            LocalizationManager::Instance()->ApplyLanguage(static_cast<LanguageType>(lang));
            const std::string state =
                std::string("[") + LocalizationManager::Instance()->GetLanguageCode() + "]";
            fit.Check(state);
            if (auto* popups = PopUpController::Instance()) {
                auto* setting = dynamic_cast<PopUp_Setting*>(popups->Find("Setting"));
                for (bool on : {true, false}) {
                    DataManager::Instance()->isActiveShadow = on;
                    setting->UpdateShadowSettingText();
                    fit.Check(state + (on ? " shadows on" : " shadows off"));
                }
                for (auto* key : fit.world->FindAll<KeyRebindButton>()) {
                    key->StartRebind();
                    fit.Check(state + " waiting for a key");
                    key->gameObject().SetActive(false);  // gives the wait up
                    key->gameObject().SetActive(true);
                }
                fit.CheckEach("PopUps/SimpleNotice/Panel/Content", TextsOf(notices), state);
            }
            if (auto* over = GameOverUIController::Instance()) {
                for (auto [mobile, paid] :
                     {std::pair{false, true}, std::pair{true, false}, std::pair{true, true}}) {
                    over->isMobilePlatform = mobile;
                    over->isEndedFreeRevive = paid;
                    over->UpdateReviveText();
                    fit.Check(state + " revive line");
                }
            }
            fit.CheckEach("InGameUI/Guide/Panel/Text", TextsOf(hints), state);
            std::vector<std::string> decorated;
            for (const auto& c : TextsOf(captions))
                decorated.push_back(CaptionPanel::Decorate(c, CaptionDirection::Left));
            fit.CheckEach("InGameUI/Captions/Line0", decorated, state);
            fit.CheckEach("InGameUI/Captions/Line1", decorated, state);
        }
        if (s.region) {
            // The notice again from the settings' side: the view-only form.
            Orbis::Content::PermissionManager::Instance()->OnForcePermission(
                [](Orbis::Content::PermissionState) {});
            fit.world->RunFrames(3);
            fit.checked.clear();
            fit.Check("view-only notice");
            EXPECT_TRUE(std::any_of(
                fit.checked.begin(), fit.checked.end(),
                [](const std::string& p) { return p.rfind("PermissionManager/PermissionView/", 0) == 0; }))
                << "the view-only notice was laid out (" << s.region << ")";
        }
        faults.insert(faults.end(), fit.faults.begin(), fit.faults.end());
    }
    // Each label and text once, in the first screen and state that showed it.
    std::string all;
    std::set<std::string> told;
    for (const auto& f : faults)
        if (told.insert(f.substr(f.find(": ") + 2)).second) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}
