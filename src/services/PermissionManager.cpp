/*
 * Shows the permission notice, keeps the player's choices and applies them to the services.
 * OnPermission answers at once from saved choices; otherwise StartPermissionPopup picks the
 * section for the region, copies its labels and clauses into the members and builds the notice
 * from artwork. The popup's answer reaches OnPopupEnded, which saves it, sets the services and
 * finishes through EndPermission. StartPermissionPopup also sets regionKey and GDPRIndex, on which
 * CheckGDPR relies, so it has to run first.
 */
#include "services/PermissionManager.h"

#include <chrono>
#include <climits>
#include <cstdio>

#include "core/SettingsKeys.h"
#include "platform/core/Flags.h"
#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/services/PermissionDocument.h"
#include "platform/services/Services.h"
#include "platform/ui/UISystem.h"

namespace duskhouse {

namespace svc = engine::services;

namespace Orbis::Content {

// The size is written out, so it must change with the list: a shorter list would leave empty
// entries, and those would match an empty region code in ChooseSection. GB counts as EU here.
const std::array<std::string_view, 28> PermissionManager::EU_CODES = {
    "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE",
    "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB",
};

// Returns the cached manager, then one found in the world, and creates one only as a last resort.
// The created object survives scene changes. Null means there is no world.
PermissionManager* PermissionManager::Instance() {
    if (auto* live = inst.Get()) return live;
    auto* world = engine::World::CurrentOrNull();
    if (!world) return nullptr;
    if (auto* found = world->FindFirst<PermissionManager>()) {
        inst.Reset(found);
        return found;
    }
    auto* object = world->CreateObject("PermissionManager");
    auto* manager = object->AddComponent<PermissionManager>();
    world->DontDestroyOnLoad(object);
    inst.Reset(manager);
    return manager;
}

void PermissionManager::Awake() {
    if (auto* live = inst.Get(); live && live != this) {
        gameObject().world().Destroy(this);
        return;
    }
    inst.Reset(this);
}

void PermissionManager::OnDestroy() {
    // A caller still waiting hears nothing more: the manager is gone.
    endCallback = nullptr;
}

void PermissionManager::OnPermission(Callback callback) {
    LoadLocalData();
    if (listClauseState) {
        if (callback) callback(PermissionState::PermissionEnded);
        return;
    }
    StartPermissionPopup(std::move(callback), false);
}

void PermissionManager::OnForcePermission(Callback callback) {
    // Forgets the choices in memory only; the saved text stays until a new answer is written.
    listClauseState.reset();
    StartPermissionPopup(std::move(callback), true);
}

// Text such as "1;True;2;False;" splits into 1, True, 2, False and an empty last part, which the
// pair loop skips. One damaged pair drops the whole set: listClauseState is reset at the top and
// assigned only at the end.
void PermissionManager::LoadLocalData() {
    listClauseState.reset();
    const std::string stored = engine::GetSettings().GetString(SettingsKeys::PermissionSaveData, "");
    if (stored.empty()) return;
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs one step past the end so that the last part is stored even without a closing semicolon.
    for (size_t i = 0; i <= stored.size(); ++i) {
        if (i == stored.size() || stored[i] == ';') {
            parts.push_back(stored.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() < 2) return;
    std::vector<PermissionResultData> choices;
    for (size_t i = 0; i < parts.size(); i += 2) {
        const std::string& id = parts[i];
        const std::string agree = i + 1 < parts.size() ? parts[i + 1] : "";
        if (id.empty() || agree.empty()) continue;
        // Damaged text counts as no choices, so the notice is shown again.
        const auto clause = engine::ParseWholeNumber(id);
        const bool isTrue = agree == "True" || agree == "true";
        const bool isFalse = agree == "False" || agree == "false";
        if (!clause || *clause < INT32_MIN || *clause > INT32_MAX || (!isTrue && !isFalse)) {
            engine::Log::Warning("Permission: stored choices \"" + stored +
                                 "\" are damaged; the notice will be shown again");
            return;
        }
        choices.push_back({static_cast<int>(*clause), isTrue});
    }
    // Stays unset rather than empty, because OnPermission takes a set value as an answer.
    if (choices.empty()) return;
    listClauseState = std::move(choices);
}

// The inverse of LoadLocalData: clause 1 agreed and 2 refused give "1;True;2;False;". No choices
// give empty text, which loads as none.
std::string PermissionManager::FormatChoices(const std::vector<PermissionResultData>& choices) {
    std::string out;
    for (const auto& c : choices)
        out += std::to_string(c.clauseId) + ";" + (c.isAgree ? "True" : "False") + ";";
    return out;
}

void PermissionManager::SaveLocalData() {
    // The store writes through to disk at once.
    engine::GetSettings().SetString(
        SettingsKeys::PermissionSaveData,
        FormatChoices(listClauseState.value_or(std::vector<PermissionResultData>{})));
}

// An exact match wins, then EU for the listed countries, then US. With sections EU and US, "FR"
// gives EU and "KR" gives US; adding a KR section makes "KR" give itself. Nullopt means that not
// even US exists.
std::optional<std::string> PermissionManager::ChooseSection(const std::vector<std::string>& sections,
                                                            const std::string& regionCode) {
    auto has = [&](std::string_view name) {
        for (auto& s : sections)
            if (s == name) return true;
        return false;
    };
    if (!regionCode.empty() && has(regionCode)) return regionCode;
    bool eu = false;
    for (auto code : EU_CODES) eu |= code == regionCode;
    if (eu && has("EU")) return std::string("EU");
    if (has("US")) return std::string("US");
    return std::nullopt;
}

// Builds the notice in steps, and each failure reports its state through EndPermission. With
// justView it takes the view artwork, the clauses' textView and the continue label, and adds the
// close event.
void PermissionManager::StartPermissionPopup(Callback callback, bool justView) {
    endCallback = std::move(callback);
    listPermissionDatas.clear();

    const std::string region = svc::Locale().RegionCode();
    engine::Log::Info("Permission: region code \"" + region + "\"");
    const svc::PermissionDocument doc = svc::ParsePermissionDocument(description);
    if (!doc.error.empty()) {
        engine::Log::Error("Permission: the built-in description is " + doc.error);
        EndPermission(PermissionState::PermissionLoadError);
        return;
    }
    std::vector<std::string> names;
    for (const auto& [name, section] : doc.sections) names.push_back(name);
    const auto chosen = ChooseSection(names, region);
    if (!chosen) {
        engine::Log::Error("Permission: the built-in description has no section for \"" + region +
                           "\" and no \"US\" section");
        EndPermission(PermissionState::PermissionJsonNotFound);
        return;
    }
    regionKey = *chosen;
    // This find cannot fail: ChooseSection returns only names it was given, and those came from
    // doc.sections.
    const auto& section = doc.sections.find(regionKey)->second;
    const auto labels = doc.labels.find(regionKey);
    // Collects the first problem of the section or its labels. Passing the check below also proves
    // that labels is not end(), which the dereference after it needs.
    std::string broken = section.error;
    if (broken.empty() && labels == doc.labels.end()) {
        auto e = doc.labelErrors.find(regionKey);
        broken = e != doc.labelErrors.end() ? e->second : "\"" + regionKey + "_Text\" is missing";
    }
    if (!broken.empty()) {
        engine::Log::Error("Permission: the built-in description does not read: " + broken);
        EndPermission(PermissionState::PermissionLoadError);
        return;
    }
    const auto& l = labels->second;
    strTitle = l.title;
    strAllAgree = justView ? l.continueLabel : l.allAgree;
    strStart = l.start;
    strAgree = l.agree;
    strDisagree = l.disagree;
    strAgainSetting = l.againSetting;
    strTimeFormat = l.timeFormat;
    GDPRIndex = doc.euGdpr;
    for (const auto& c : section.clauses)
        listPermissionDatas.push_back({c.url, c.page, justView ? c.textView : c.text, c.compulsory});

    // The artwork.
    auto& world = gameObject().world();
    const auto tmpl = engine::Asset<engine::Template>::Load(justView ? kViewResource : kNoticeResource);
    engine::GameObject* notice = tmpl ? engine::Instantiate(world, *tmpl, &gameObject()) : nullptr;
    if (!notice) {
        // The choices cannot be made without the artwork; the title goes on and the
        // notice is tried again at the next start.
        engine::Log::Error(std::string("Permission: the notice artwork \"") +
                           (justView ? kViewResource : kNoticeResource) + "\" is missing");
        EndPermission(PermissionState::PermissionLoadError);
        return;
    }
    popupSource.Reset(notice);
    auto part = [&](const char* path) { return notice->FindChild(path); };
    engine::GameObject* popupObject = part("Base/Popup");
    engine::GameObject* toastObject = part("Base/Toast");
    engine::GameObject* baseObject = part("Base");
    engine::GameObject* notchObject = part("Notch");
    permissionPopup.Reset(popupObject ? popupObject->GetComponent<PermissionPopup>() : nullptr);
    permissionToast.Reset(toastObject ? toastObject->GetComponent<PermissionToast>() : nullptr);
    panelBase.Reset(baseObject ? baseObject->GetComponent<engine::RectTransform>() : nullptr);
    panelNotch.Reset(notchObject ? notchObject->GetComponent<engine::RectTransform>() : nullptr);
    canvas.Reset(notice->GetComponent<engine::RectTransform>());
    AdjustNotch();

    auto* popup = permissionPopup.Get();
    if (!popup) {
        engine::Log::Error("Permission: the notice artwork has no Base/Popup");
        ClosePopup();
        EndPermission(PermissionState::PermissionLoadError);
        return;
    }
    // The callback holds a Ref, not a bare this, so an answer after the manager is gone does
    // nothing.
    popup->InitPopup(
        strTitle, strAllAgree, strStart, listPermissionDatas,
        [self = engine::Ref<PermissionManager>(this)](const std::vector<PermissionResultData>& choices) {
            if (auto* m = self.Get()) m->OnPopupEnded(choices);
        });
    if (justView)
        popup->OnClickCloseEvent.AddListener([self = engine::Ref<PermissionManager>(this)] {
            if (auto* m = self.Get()) m->ClosePopup();
        });
    if (auto* notch = panelNotch.Get()) notch->gameObject().SetActive(true);
}

void PermissionManager::AdjustNotch() {
    const auto screen = engine::Device::GetScreenSize();
    // The casts matter: 2400 by 1080 gives 2.22, while whole-number division would give 2. A width
    // of 0 is caught before dividing.
    if (screen.width <= 0 ||
        static_cast<float>(screen.height) / static_cast<float>(screen.width) <= kNotchRatio)
        return;
    // A tall phone: the strip covers the top 200 units and the notice starts below it.
    if (auto* base = panelBase.Get()) base->SetOffsetMin({base->offsetMin().x, kNotchHeight});
    if (auto* notch = panelNotch.Get()) {
        // Pinned to the top edge (zero tall until now) rather than measured from the
        // canvas height, which is only known after the first layout.
        notch->anchorMin.y = 0.0f;
        notch->anchorMax.y = 0.0f;
        // Here y grows downward, so offsets 0 and kNotchHeight make a strip hanging from the top
        // edge; x is kept.
        notch->SetOffsetMin({notch->offsetMin().x, 0.0f});
        notch->SetOffsetMax({notch->offsetMax().x, kNotchHeight});
    }
}

// Outside the EU section a stored set of choices is enough. Inside it only clause GDPRIndex
// decides: with GDPRIndex 2, choices 1 agreed and 2 refused give false, and so does a set without
// clause 2.
bool PermissionManager::CheckGDPR() const {
    if (!listClauseState || listClauseState->empty()) return false;
    if (regionKey != "EU") return true;
    for (const auto& c : *listClauseState)
        if (c.clauseId == GDPRIndex) return c.isAgree;
    return false;
}

// Tokens are case-sensitive: MM is the month and mm the minute, HH the 24-hour and hh the 12-hour
// clock. Other characters are copied as they are, a single M included.
std::string PermissionManager::FormatTime(const std::string& pattern, const std::tm& t) {
    auto two = [](int v) {
        char b[12];  // any int: sign and ten digits
        std::snprintf(b, sizeof(b), "%02d", v);
        return std::string(b);
    };
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        auto at = [&](std::string_view token) { return pattern.compare(i, token.size(), token) == 0; };
        if (at("yyyy")) {
            // std::tm counts years from 1900 and months from 0, so tm_year 100 prints 2000 and
            // tm_mon 0 prints 01.
            out += std::to_string(t.tm_year + 1900);
            i += 4;
        } else if (at("MM")) {
            out += two(t.tm_mon + 1);
            i += 2;
        } else if (at("dd")) {
            out += two(t.tm_mday);
            i += 2;
        } else if (at("hh")) {
            // Hours 0 and 12 both print 12; 13 prints 01.
            out += two(t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12);
            i += 2;
        } else if (at("HH")) {
            out += two(t.tm_hour);
            i += 2;
        } else if (at("mm")) {
            out += two(t.tm_min);
            i += 2;
        } else if (at("ss")) {
            out += two(t.tm_sec);
            i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::string PermissionManager::NowText() const {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::tm local = engine::os::LocalTime(now);
    return FormatTime(strTimeFormat, local);
}

namespace {
std::string Fill(const std::string& pattern, const std::string& value) {
    std::string out = pattern;
    // Replaces the first {0} only, 3 being its length; a pattern without it is returned unchanged.
    if (auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
    return out;
}
}  // namespace

// One label gives its sentence followed directly by the time; two give a line each, then the time
// on a line of its own. The strAgainSetting text ends both.
void PermissionManager::OnToastAgree(const std::vector<std::string>& labels) {
    std::string message;
    for (const auto& label : labels) {
        message += Fill(strAgree, label);
        if (labels.size() != 1) message += "\n";
    }
    message += NowText() + "\n" + strAgainSetting;
    if (auto* toast = permissionToast.Get()) toast->OnToast(message);
}

void PermissionManager::OnToastDisagree(const std::string& label) {
    if (auto* toast = permissionToast.Get()) toast->OnToast(Fill(strDisagree, label));
}

void PermissionManager::OnPopupEnded(const std::vector<PermissionResultData>& choices) {
    if (auto* popup = permissionPopup.Get()) popup->gameObject().SetActive(false);
    if (auto* notch = panelNotch.Get()) notch->gameObject().SetActive(false);
    // The order counts: CheckGDPR reads listClauseState, so the choices are stored before it runs,
    // and the services are set before the caller hears PermissionSuccessed.
    listClauseState = choices;
    SaveLocalData();
    GDPRActive::Action(CheckGDPR());
    EndPermission(PermissionState::PermissionSuccessed);
    // The message strip stays readable until then.
    if (auto* notice = popupSource.Get()) gameObject().world().Destroy(notice, kDestroyDelaySeconds);
}

void PermissionManager::ClosePopup() {
    if (auto* notice = popupSource.Get()) gameObject().world().Destroy(notice);
}

void PermissionManager::EndPermission(PermissionState state) {
    // Moved out and cleared before the call: a callback that starts a new request sets endCallback
    // again, and clearing it afterwards would wipe that. Each stored callback therefore runs at
    // most once.
    Callback callback = std::move(endCallback);
    endCallback = nullptr;
    if (callback) callback(state);
}

// One answer switches advertising location, attribution tracking and analytics collection
// together.
void GDPRActive::Action(bool state) {
    svc::Advertising().SetLocationEnabled(state);
    svc::Attribution().SetTrackingEnabled(state);
    svc::Analytics().SetAnalyticsCollectionEnabled(state);
}

}  // namespace Orbis::Content

using Orbis::Content::PermissionManager;
DH_REGISTER_COMPONENT(PermissionManager, engine::Component) {
    t.Field<&PermissionManager::textFont>("textFont");
    t.Op<&PermissionManager::SaveLocalData>("SaveLocalData");
    t.Op<&PermissionManager::LoadLocalData>("LoadLocalData");
    t.Op<&PermissionManager::ClosePopup>("ClosePopup");
}

}  // namespace duskhouse
