/*
 * Opens and closes popups by id and keeps the game's time scale in step with them. The controller
 * collects the popups below it on Awake; a call by id invokes the popup's event, whose listener
 * runs the virtual OpenPopUp or ClosePopUp. BaseOpen and BaseClose then set isNowOpen, refresh the
 * pause and start the tweens, in that order, since the pause is worked out from isNowOpen. The
 * object stays active until the closing tween ends.
 */
#include "ui/PopUp.h"

#include "audio/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/UITweens.h"
#include "ui/LocalizationManager.h"

namespace duskhouse {

// Connects the two events without data to the virtual methods, so an override is reached by id as
// well. No listener is added to onOpenEventWithData here; a popup that is opened with data needs
// one of its own. The panel starts collapsed and transparent so that the first opening has
// something to animate from.
void PopUp::Awake() {
    onOpenEvent.AddListener([this] { OpenPopUp({}); });
    onCloseEvent.AddListener([this] { ClosePopUp(); });
    if (auto* t = popUpTrans.Get()) t->transform().SetLocalScale(CollapsedScale());
    if (auto* back = popUpBackImage.Get()) back->color.a = 0;
    if (auto* group = popUpCanvas.Get()) group->alpha = 0;
}

// A popup already opened before its Start has isNowOpen set and stays visible.
void PopUp::Start() {
    // Every popup starts hidden; the scene lays them out active so they are created.
    if (!isNowOpen) gameObject().SetActive(false);
}

void PopUp::OpenPopUp(const std::any&) {
    BaseOpen();
}
void PopUp::ClosePopUp() {
    BaseClose();
}

// With a controller the decision covers all registered popups; without one this popup alone sets
// the time scale.
void PopUp::RefreshPause() {
    if (auto* c = PopUpController::Instance())
        c->UpdatePause();
    else
        engine::Time::SetTimeScale(HoldsPause() ? 0.0f : 1.0f);
}

void PopUp::BaseOpen() {
    isNowOpen = true;
    gameObject().SetActive(true);
    RefreshPause();
    auto& tw = engine::Tweens();
    if (auto* back = popUpBackImage.Get()) {
        // Ends a closing fade that is still running. Its completion hides the object, which would
        // make a popup reopened within 0.2 s vanish.
        tw.Kill(back);
        engine::DOFade(back, kBackdropAlpha, kDuration)->SetUpdate(true);
    }
    if (auto* t = popUpTrans.Get()) {
        tw.Kill(&t->transform());
        tw.Scale(t->transform(), {1, 1, 1}, kDuration)->SetEase(engine::Ease::OutBack).SetUpdate(true);
    }
    if (auto* group = popUpCanvas.Get()) {
        tw.Kill(group);
        engine::DOFade(group, 1, kDuration)->SetUpdate(true);
    }
}

// The pause is released at once, while the closing animation still plays for 0.2 s.
void PopUp::BaseClose() {
    isNowOpen = false;
    RefreshPause();
    auto& tw = engine::Tweens();
    // The tween may finish after the object is gone, so the callbacks hold a Ref and test it
    // instead of using this.
    engine::Ref<engine::GameObject> self(&gameObject());
    if (auto* back = popUpBackImage.Get()) {
        tw.Kill(back);
        engine::DOFade(back, 0, kDuration)->SetUpdate(true).OnComplete([self] {
            if (auto* o = self.Get()) o->SetActive(false);
        });
    } else {
        // No backdrop to time the hiding: hide when the panel has collapsed.
        tw.Custom(&gameObject(), this, kDuration, {[] {}, [](float, float) {}})
            ->SetUpdate(true)
            .OnComplete([self] {
                if (auto* o = self.Get()) o->SetActive(false);
            });
    }
    if (auto* t = popUpTrans.Get()) {
        tw.Kill(&t->transform());
        tw.Scale(t->transform(), CollapsedScale(), kDuration)->SetEase(engine::Ease::InBack).SetUpdate(true);
    }
    if (auto* group = popUpCanvas.Get()) {
        tw.Kill(group);
        engine::DOFade(group, 0, kDuration)->SetUpdate(true);
    }
}

// --- controller ------------------------------------------------------------------

void PopUpController::Awake() {
    // A controller that isn't accepted as the single instance registers nothing.
    if (!AwakeSingletone()) return;
    popUpList.clear();
    Register(gameObject());
}

// Walks the tree depth first, an object before its children and children in order. This order is
// the layer order that ClosePopUpLastLayer relies on.
void PopUpController::Register(engine::GameObject& object) {
    for (PopUp* p : object.GetComponents<PopUp>()) {
        if (Find(p->popUpId)) {
            // Ids must be unique; the later popup stays unreachable rather than stopping the screen.
            engine::Log::Error("PopUpController on " + gameObject().Path() + ": popup id '" + p->popUpId +
                               "' on " + p->gameObject().Path() + " is already registered; ignored");
            continue;
        }
        popUpList.emplace_back(p->popUpId, engine::Ref<PopUp>(p));
    }
    for (engine::GameObject* child : object.children()) Register(*child);
}

void PopUpController::UpdatePause() {
    bool hold = false;
    for (auto& [id, p] : popUpList)
        if (PopUp* popup = p.Get(); popup && popup->HoldsPause()) hold = true;
    // The time scale is written just when the answer changes. With two popups open, closing the
    // first leaves hold true and nothing is written; closing the second sets the scale back to 1.
    if (hold == pausing_) return;
    pausing_ = hold;
    engine::Time::SetTimeScale(hold ? 0.0f : 1.0f);
}

void PopUpController::OnDestroy() {
    // A scene that goes with a popup still up must not leave the next one paused.
    if (pausing_) engine::Time::SetTimeScale(1.0f);
    pausing_ = false;
}

// An unknown id and a popup that has since been destroyed both give null, and the calls by id then
// do nothing.
PopUp* PopUpController::Find(const std::string& id) const {
    for (auto& [k, p] : popUpList)
        if (k == id) return p.Get();
    return nullptr;
}

void PopUpController::OpenPopUp(const std::string& id) {
    // Invoking the event rather than the method also runs listeners that scene data has attached.
    if (PopUp* p = Find(id)) p->onOpenEvent.Invoke();
}
void PopUpController::OpenPopUp(const std::string& id, const std::any& data) {
    if (PopUp* p = Find(id)) p->onOpenEventWithData.Invoke(data);
}
void PopUpController::ClosePopUp(const std::string& id) {
    if (PopUp* p = Find(id)) p->onCloseEvent.Invoke();
}
void PopUpController::OnOffPopUp(const std::string& id) {
    PopUp* p = Find(id);
    if (!p) return;
    if (p->isNowOpen)
        ClosePopUp(id);
    else
        OpenPopUp(id);
}
bool PopUpController::IsNowOpen(const std::string& id) const {
    PopUp* p = Find(id);
    return p && p->isNowOpen;
}
// Searches from the back, as the popup registered last lies on top. It calls ClosePopUp directly,
// so onCloseEvent is not invoked on this path.
bool PopUpController::ClosePopUpLastLayer() {
    for (auto it = popUpList.rbegin(); it != popUpList.rend(); ++it)
        if (PopUp* p = it->second.Get(); p && p->isNowOpen) {
            p->ClosePopUp();
            return true;
        }
    return false;
}
void PopUpController::PlayClickSound() {
    if (auto* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ClickButton, 1, 1, false);
}
void PopUpController::OpenNoticeKey(const std::string& key) {
    // The translated text travels as a std::string inside the std::any, so the receiver must cast
    // to exactly that type.
    OpenPopUp("SimpleNotice", std::any(Translate(key)));
}

DH_REGISTER_COMPONENT(PopUp, engine::Component) {
    t.Field<&PopUp::onOpenEvent>("onOpenEvent");
    t.Field<&PopUp::onCloseEvent>("onCloseEvent");
    t.Field<&PopUp::popUpTrans>("popUpTrans");
    t.Field<&PopUp::popUpCanvas>("popUpCanvas");
    t.Field<&PopUp::popUpBackImage>("popUpBackImage");
    t.Field<&PopUp::isVertical>("isVertical");
    t.Field<&PopUp::popUpId>("popUpId");
    // Scene data can't supply the std::any argument, so the public names are bound to the forms
    // without parameters.
    t.Op<&PopUp::Open>("OpenPopUp");
    t.Op<&PopUp::Close>("ClosePopUp");
}

DH_REGISTER_COMPONENT(PopUpController, Singletone<PopUpController>) {
    // Bound to the wrapper because OpenPopUp itself is overloaded.
    t.Op<&PopUpController::OpenPopUpById>("OpenPopUp");
    t.Op<static_cast<void (PopUpController::*)(const std::string&)>(&PopUpController::ClosePopUp)>(
        "ClosePopUp");
    t.Op<&PopUpController::OnOffPopUp>("OnOffPopUp");
    t.Op<&PopUpController::PlayClickSound>("PlayClickSound");
    t.Op<&PopUpController::OpenNoticeKey>("OpenNoticeKey");
}

}  // namespace duskhouse
