/*
 * Handles two lasting changes, the bowl's drop and the fish's death, by the same path. A post
 * reaches the listening bowls through OnEvent, which calls Drop or DeathFish; these set a static
 * flag and play the animation. Start reads the flags, so a bowl that starts later goes straight to
 * the end pose.
 */
#include "world/Object_FishBowl.h"

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "world/PropEvents.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

namespace {
constexpr auto kEvents = {EVENT_TYPE::DROP_FISH_BOWL, EVENT_TYPE::DEATH_FISH};
}

void Object_FishBowl::OnEnable() {
    propevents::Listen(kEvents, EventLibrary::OnEvent(this, &Object_FishBowl::OnEvent));
}

void Object_FishBowl::OnDisable() {
    propevents::Unlisten(kEvents, EventLibrary::OnEvent(this, &Object_FishBowl::OnEvent));
}

void Object_FishBowl::Start() {
    // What has happened shows as it ended, not played over again.
    if (isDrop) ShowDropped(true);
    // Tested apart from isDrop, so a dead fish in a bowl that still stands is restored too.
    if (isDeathFish) ShowDeadFish(true);
}

void Object_FishBowl::OnEvent(EVENT_TYPE type, engine::Component*, const EventParam&) {
    if (type == EVENT_TYPE::DROP_FISH_BOWL) Drop();
    if (type == EVENT_TYPE::DEATH_FISH) DeathFish();
}

void Object_FishBowl::PostDropEvent() {
    // Sets no flag itself: isDrop turns true when a listening bowl handles the event in Drop.
    propevents::Post(EVENT_TYPE::DROP_FISH_BOWL, this);
}

void Object_FishBowl::PostDeathFishEvent() {
    propevents::Post(EVENT_TYPE::DEATH_FISH, this);
}

void Object_FishBowl::Drop() {
    // Recorded before anything is shown, so bowls that start later appear dropped even if this one
    // has no animator.
    isDrop = true;
    ShowDropped(false);
}

void Object_FishBowl::DeathFish() {
    isDeathFish = true;
    ShowDeadFish(false);
}

void Object_FishBowl::ShowDropped(bool atEnd) {
    if (engine::Animator* a = fishBowlAni.Get()) {
        a->SetTrigger("dropTrigger");
        // Follows the trigger, so that the skip applies to the drop it sets off.
        if (atEnd) a->SkipToEnd();
    } else
        propevents::ReportMissing(*this, "Object_FishBowl", "fishBowlAni");
    // Runs for both the played and the skipped drop, and as the fall begins, not when it ends.
    for (auto& o : inactiveInDrop)
        if (o) o->SetActive(false);
}

void Object_FishBowl::ShowDeadFish(bool atEnd) {
    if (engine::Animator* a = fishAni.Get()) {
        a->SetTrigger("deathTrigger");
        if (atEnd) a->SkipToEnd();
    } else
        propevents::ReportMissing(*this, "Object_FishBowl", "fishAni");
}

DH_REGISTER_COMPONENT(Object_FishBowl, Object) {
    t.Field<&Object_FishBowl::fishBowlAni>("fishBowlAni");
    t.Field<&Object_FishBowl::fishAni>("fishAni");
    t.Field<&Object_FishBowl::inactiveInDrop>("inactiveInDrop");
    t.Op<&Object_FishBowl::PostDropEvent>("PostDropEvent");
    t.Op<&Object_FishBowl::PostDeathFishEvent>("PostDeathFishEvent");
    t.Op<&Object_FishBowl::Drop>("Drop");
    t.Op<&Object_FishBowl::DeathFish>("DeathFish");
}

}  // namespace duskhouse
