/*
 * Keeps a list of live translators so that static calls can reach them without searching the
 * scene. Awake adds each one and OnDestroy takes it out; in between, Start, SetWordId, the
 * language event and RefillAll all end in Fill, which looks the text up afresh from wordId.
 */
#include "ui/Translator.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "ui/LocalizationManager.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;

namespace {
// Every translator between its creation and destruction (main thread only).
std::vector<Translator*>& Live() {
    static std::vector<Translator*> live;
    return live;
}
}  // namespace

void Translator::Awake() {
    Live().push_back(this);
}

// The bus is joined only by translators flagged to outlive a scene; listening_ records that it
// happened, so OnDestroy removes just what was added, even if the flag has changed since.
void Translator::Start() {
    Fill();
    if (isDonDestroyObject)
        if (auto* bus = EventLibrary::Instance()) {
            bus->AddListener(EVENT_TYPE::UPDATE_TARGET_LANGUAGE,
                             EventLibrary::OnEvent(this, &Translator::OnEvent));
            listening_ = true;
        }
}

void Translator::OnDestroy() {
    // The list holds plain pointers, so an entry left behind would dangle and the next RefillAll
    // would follow it.
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (listening_)
        if (auto* bus = EventLibrary::Instance())
            bus->RemoveListener(EVENT_TYPE::UPDATE_TARGET_LANGUAGE,
                                EventLibrary::OnEvent(this, &Translator::OnEvent));
}

void Translator::OnEvent(EVENT_TYPE, engine::Component*, const KestrelLibrary::EventSystem::EventParam&) {
    Fill();
}

void Translator::SetWordId(const std::string& id) {
    wordId = id;
    Fill();
}

void Translator::Fill() {
    auto* label = gameObject().GetComponent<engine::Text>();
    if (!label) return;
    label->SetText(Translate(wordId));
    if (useLanguageFont) UseLanguageFont(*label);
}

// Fill must not create or destroy translators here, since changing the list would invalidate the
// running loop.
void Translator::RefillAll(engine::World& world) {
    for (Translator* t : Live())
        if (&t->gameObject().world() == &world) t->Fill();
}

// A bold label laid out at 24 pixels adds (24, true); one whose pixel size is still 0 is passed
// over.
void Translator::LanguageLabelSizes(engine::World& world, std::vector<std::pair<int, bool>>& out) {
    for (Translator* t : Live())
        if (t->useLanguageFont && &t->gameObject().world() == &world)
            if (auto* label = t->gameObject().GetComponent<engine::Text>(); label && label->pixelSize() > 0)
                out.emplace_back(label->pixelSize(), label->fontStyle == engine::FontStyle::Bold);
}

DH_REGISTER_COMPONENT(Translator, engine::Component) {
    t.Field<&Translator::isDonDestroyObject>("isDonDestroyObject");
    t.Field<&Translator::wordId>("wordId");
    t.Field<&Translator::useLanguageFont>("useLanguageFont");
    t.Op<&Translator::SetWordId>("SetWordId");
}

}  // namespace duskhouse
