/*
 * Drives three separate pieces of interface behaviour. GuidePanel keeps the key of its hint and
 * translates it again on a language event; its canvas group fades the whole panel, while the
 * text's own alpha either follows the music box or is faded in by a timed hint, with isFadeDir
 * choosing between them. TapController routes tab changes through UpdateTapPanel, which updates
 * the index, then the buttons and panels. ControlScaleOnClick tweens between a rest scale recorded
 * in Awake and a fraction of it.
 */
#include "ui/GuidePanel.h"

#include <algorithm>

#include "platform/core/Reflection.h"
#include "platform/core/Tween.h"
#include "platform/ui/UITweens.h"
#include "ui/LocalizationManager.h"
#include "world/MusicBoxSound.h"

namespace duskhouse {

void GuidePanel::Awake() {
    // Both alphas start at zero, so the fade begun in Start has something to rise from.
    if (auto* g = guidePanelCanvasGruop.Get()) g->alpha = 0;
    if (auto* t = guideText.Get()) {
        t->color.a = 0;
        // An unassigned text falls back to the Text component on guideText's object.
        if (!text) text.Reset(t->gameObject().GetComponent<engine::Text>());
    }
}

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;

void GuidePanel::Start() {
    isFadeDir = true;
    SetText("인게임하단텍스트1");
    ControlActiveGuidePanel(true);
    if (auto* bus = EventLibrary::Instance()) {
        bus->AddListener(EVENT_TYPE::UPDATE_TARGET_LANGUAGE,
                         EventLibrary::OnEvent(this, &GuidePanel::OnEvent));
        listening_ = true;
    }
}

// Removes the same object and method pair that Start added. listening_ is set just when the bus
// existed then, so a panel that never subscribed removes nothing.
void GuidePanel::OnDestroy() {
    if (!listening_) return;
    listening_ = false;
    if (auto* bus = EventLibrary::Instance())
        bus->RemoveListener(EVENT_TYPE::UPDATE_TARGET_LANGUAGE,
                            EventLibrary::OnEvent(this, &GuidePanel::OnEvent));
}

void GuidePanel::OnEvent(EVENT_TYPE, engine::Component*, const KestrelLibrary::EventSystem::EventParam&) {
    if (!shownKey_.empty()) SetText(shownKey_);
}

// Remembers the key rather than the translation, as OnEvent needs it to look the hint up again.
// The font is set along with the text because the new language may need other glyphs.
void GuidePanel::SetText(const std::string& textKey) {
    shownKey_ = textKey;
    if (auto* t = text.Get()) {
        t->SetText(Translate(textKey));
        UseLanguageFont(*t);
    }
}

void GuidePanel::ControlActiveGuidePanel(bool isActive) {
    engine::CanvasGroup* group = guidePanelCanvasGruop.Get();
    if (!group) return;
    // A fade still running on this group would go on driving the same alpha against the new one.
    engine::Tweens().Kill(group);
    if (isActive) {
        // Shown before fading in, but hidden only once the fade out has completed.
        group->gameObject().SetActive(true);
        engine::DOFade(group, 1, 1);
    } else {
        // The callback runs about a second later, when the object may be gone, so it holds a
        // checked reference instead of a pointer.
        engine::Ref<engine::GameObject> obj(&group->gameObject());
        engine::DOFade(group, 0, 1)->OnComplete([obj] {
            if (auto* o = obj.Get()) o->SetActive(false);
        });
    }
}

void GuidePanel::ActiveDuration(const std::string& targetString) {
    if (auto* g = guidePanelCanvasGruop.Get()) g->gameObject().SetActive(true);
    // Stops the earlier hint's timer, which would otherwise fade out the new hint too early.
    StopSequence(activeDurationCor);
    // The lambda captures nothing: coroutine parameters are copied into the coroutine's frame,
    // whereas captures would die with this temporary lambda at the first suspension. The key is
    // taken by value for the same reason.
    activeDurationCor = StartSequence([](GuidePanel* self, std::string key) -> engine::Sequence {
        // Stops Update from overwriting the text alpha that is faded below. It stays off after the
        // hint, until something sets it again.
        self->isFadeDir = false;
        self->SetText(key);
        self->ControlActiveGuidePanel(true);
        if (auto* t = self->guideText.Get()) {
            engine::Tweens().Kill(t);
            engine::DOFade(t, 1, 1);
        }
        // The wait starts together with the one-second fade in: with the default 5 seconds, the
        // fade out starts at 5 and ends at about 6.
        co_await engine::WaitSeconds{self->activeDuration};
        self->ControlActiveGuidePanel(false);
    }(this, targetString));
}

void GuidePanel::Update() {
    if (!isFadeDir) return;
    engine::Graphic* t = guideText.Get();
    if (!t) return;
    MusicBoxSound* box = MusicBoxSound::Instance();
    float rate = std::clamp(box ? box->VolumeRate() : 0.0f, 0.0f, 1.0f);
    // With the default limits 0.3 and 0.9, a rate of 0.5 gives 0.3 + 0.6 * 0.5 = 0.6. Without a
    // music box the rate is 0 and the text rests at minAlpha.
    t->color.a = minAlpha + (maxAlpha - minAlpha) * rate;
}

// --- tabs --------------------------------------------------------------------------

void TapController::ShowPanel(size_t index, bool show) {
    // The button and panel lists may differ in length; an index past the panels is ignored.
    if (index < tapPanelList.size())
        if (auto* p = tapPanelList[index].Get()) p->SetActive(show);
}

bool TapController::UpdateTapPanel(int _setIndex, bool _forceUpdate) {
    if (_setIndex == nowTapIndex && !isPossibleReselect && !_forceUpdate) return false;
    // A negative index deactivates every tab but leaves nowTapIndex as it was and does not invoke
    // onChangeTap.
    if (_setIndex < 0) {
        for (size_t i = 0; i < tapButtonList.size(); ++i) {
            if (auto* b = tapButtonList[i].Get()) b->onInactive.Invoke();
            ShowPanel(i, false);
        }
        return false;
    }
    bool changed = _setIndex != nowTapIndex;
    // Stored before the callback, so a listener that asks for NowTapIndex gets the new tab.
    nowTapIndex = _setIndex;
    onChangeTap.Invoke(nowTapIndex);
    for (size_t i = 0; i < tapButtonList.size(); ++i) {
        bool selected = static_cast<int>(i) == nowTapIndex;
        if (auto* b = tapButtonList[i].Get()) b->ControlActiveTap(selected);
        ShowPanel(i, selected);
    }
    return changed;
}

void TapController::Start() {
    isExcutedStart = true;
    if (isInitOnStart) {
        // Clearing the index first makes the start tab count as a change, even if it was already
        // the current one.
        nowTapIndex = -1;
        UpdateTapPanel(startTapIndex, false);
    }
}

void TapController::OnEnable() {
    // An enable that comes before Start is skipped; the first selection is left to Start.
    if (!isExcutedStart || !isInitOnEnable) return;
    int index = startTapIndex;
    // The index requested through OnEnableWithTapIndex comes first, then the kept tab, then the
    // start tab.
    if (isOnEnableWithTapIndex >= 0)
        index = isOnEnableWithTapIndex;
    else if (isMaintainIndexOnUpdate && nowTapIndex >= 0)
        index = nowTapIndex;
    nowTapIndex = index;
    // Forced, because nowTapIndex already equals index and the call would otherwise return at
    // once.
    UpdateTapPanel(index, true);
    // The request holds for one enable.
    isOnEnableWithTapIndex = -1;
}

void TapController::OnDisable() {
    // nowTapIndex is kept, so OnEnable can bring the same tab back.
    for (size_t i = 0; i < tapPanelList.size(); ++i) ShowPanel(i, false);
}

// --- press feedback --------------------------------------------------------------------

void ControlScaleOnClick::Awake() {
    isActivePunchScale = true;
    if (!targetTrans) targetTrans.Reset(&gameObject());
    firstScale = firstScaleIsOne ? engine::Vector3{1, 1, 1} : targetTrans->transform().localScale();
}

void ControlScaleOnClick::ScaleTo(engine::Vector3 s) {
    engine::GameObject* t = targetTrans.Get();
    if (!t) return;
    // A quick press and release would otherwise leave two tweens pulling at one scale.
    engine::Tweens().Kill(&t->transform());
    engine::Tweens().Scale(t->transform(), s, 0.1f)->SetUpdate(true);
}

void ControlScaleOnClick::OnPointerDown(const engine::PointerEvent&) {
    // Measured from the recorded rest scale, not the current one, so repeated presses don't shrink
    // it further and further.
    if (isActivePunchScale) ScaleTo(firstScale * punchScale);
}
void ControlScaleOnClick::OnPointerExit(const engine::PointerEvent&) {
    if (isActivePunchScale) ScaleTo(firstScale);
}
void ControlScaleOnClick::OnPointerClick(const engine::PointerEvent&) {
    if (isActivePunchScale) ScaleTo(firstScale);
}
void ControlScaleOnClick::ControlActivePunchScale(bool active) {
    // Goes back to rest before the flag drops, since afterwards the pointer handlers do nothing
    // and a held element would stay shrunk.
    if (isActivePunchScale) ScaleTo(firstScale);
    isActivePunchScale = active;
}

DH_REGISTER_COMPONENT(GuidePanel, engine::Component) {
    t.Field<&GuidePanel::maxAlpha>("maxAlpha");
    t.Field<&GuidePanel::minAlpha>("minAlpha");
    t.Field<&GuidePanel::activeDuration>("activeDuration");
    t.Field<&GuidePanel::guidePanelCanvasGruop>("guidePanelCanvasGruop");
    t.Field<&GuidePanel::guideText>("guideText");
    t.Op<&GuidePanel::SetText>("SetText");
    t.Op<&GuidePanel::ControlActiveGuidePanel>("ControlActiveGuidePanel");
    t.Op<&GuidePanel::ControlActiveFadeDir>("ControlActiveFadeDir");
    t.Op<&GuidePanel::ActiveDuration>("ActiveDuration");
}
DH_REGISTER_COMPONENT(TapButton, engine::Component) {
    t.Field<&TapButton::onActive>("onActive");
    t.Field<&TapButton::onInactive>("onInactive");
    t.Op<&TapButton::ControlActiveTap>("ControlActiveTap");
}
DH_REGISTER_COMPONENT(TapController, engine::Component) {
    t.Field<&TapController::onChangeTap>("onChangeTap");
    t.Field<&TapController::tapButtonList>("tapButtonList");
    t.Field<&TapController::tapPanelList>("tapPanelList");
    t.Field<&TapController::startTapIndex>("startTapIndex");
    t.Field<&TapController::isInitOnEnable>("isInitOnEnable");
    t.Field<&TapController::isInitOnStart>("isInitOnStart");
    t.Field<&TapController::isMaintainIndexOnUpdate>("isMaintainIndexOnUpdate");
    t.Field<&TapController::isPossibleReselect>("isPossibleReselect");
    t.Op<&TapController::ClickTap>("ClickTap");
    t.Op<&TapController::UpdateStartTapPanel>("UpdateStartTapPanel");
    t.Op<&TapController::UpdateStartTapIndex>("UpdateStartTapIndex");
    t.Op<&TapController::OnEnableWithTapIndex>("OnEnableWithTapIndex");
}
DH_REGISTER_COMPONENT(ControlScaleOnClick, engine::Component) {
    t.Field<&ControlScaleOnClick::targetTrans>("targetTrans");
    t.Field<&ControlScaleOnClick::firstScaleIsOne>("firstScaleIsOne");
    t.Field<&ControlScaleOnClick::punchScale>("punchScale");
    t.Op<&ControlScaleOnClick::ControlActivePunchScale>("ControlActivePunchScale");
}

}  // namespace duskhouse
