/*
 * Runs a timed sequence that activates the print objects one by one, then invokes onCompleted. The
 * prints are hidden in Start and again before each run, so a repeat begins with a bare surface.
 */
#include "world/Object_StampHandMarks.h"

#include "audio/SoundManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

namespace duskhouse {

namespace {
void Stamp(const engine::Ref<engine::GameObject>& o) {
    if (engine::GameObject* g = o.Get()) g->SetActive(true);
    // The hit is played even when the reference is empty, so an unset print still takes its beat
    // in the rhythm.
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::HandHit, 1.0f, 1.0f, false);
}
}  // namespace

void Object_StampHandMarks::Start() {
    HideAll();
}

void Object_StampHandMarks::HideAll() {
    for (auto& o : handMarks)
        if (o) o->SetActive(false);
    if (mainHandLeft) mainHandLeft->SetActive(false);
    if (mainHandRight) mainHandRight->SetActive(false);
}

void Object_StampHandMarks::StartStampHandMarks() {
    HideAll();
    StartSequence(StampCor());
}

// With invokeTime 1 and three small prints, the hands land at about 1.0 and 1.5 s, the prints at
// 2.0, 2.1 and 2.2 s, and onCompleted runs at 2.3 s, because a gap follows the last print too.
engine::Sequence Object_StampHandMarks::StampCor() {
    co_await engine::WaitSeconds{invokeTime};
    Stamp(mainHandLeft);
    co_await engine::WaitSeconds{kMainHandGap};
    Stamp(mainHandRight);
    co_await engine::WaitSeconds{kMainHandGap};
    // By index: the list may be changed while a wait runs.
    for (size_t i = 0; i < handMarks.size(); ++i) {
        Stamp(handMarks[i]);
        co_await engine::WaitSeconds{kMarkGap};
    }
    onCompleted.Invoke();
}

DH_REGISTER_COMPONENT(Object_StampHandMarks, Object) {
    t.Field<&Object_StampHandMarks::invokeTime>("invokeTime");
    t.Field<&Object_StampHandMarks::onCompleted>("onCompleted");
    t.Field<&Object_StampHandMarks::mainHandLeft>("mainHandLeft");
    t.Field<&Object_StampHandMarks::mainHandRight>("mainHandRight");
    t.Field<&Object_StampHandMarks::handMarks>("handMarks");
    t.Op<&Object_StampHandMarks::StartStampHandMarks>("StartStampHandMarks");
}

}  // namespace duskhouse
