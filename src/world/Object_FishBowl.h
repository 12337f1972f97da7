#pragma once
// A fish bowl that falls and breaks, and the fish in it that dies. Every bowl of the
// house follows the same two shared flags, so a piece made again shows what happened.

#include <vector>

#include "core/EventLibrary.h"
#include "platform/core/Object.h"
#include "world/Object.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace duskhouse {

class Object_FishBowl : public Object {
public:
    // Shared by every bowl; see EventPropFlags::ResetForNewGame.
    static inline bool isDrop = false;
    static inline bool isDeathFish = false;

    engine::Ref<engine::Animator> fishBowlAni;  // trigger "dropTrigger"
    engine::Ref<engine::Animator> fishAni;      // trigger "deathTrigger"
    // Hidden when the bowl drops.
    std::vector<engine::Ref<engine::GameObject>> inactiveInDrop;

    // Every listening bowl drops / its fish dies (this one included).
    void PostDropEvent();
    void PostDeathFishEvent();
    // This bowl only.
    void Drop();
    void DeathFish();

    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE type, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    // atEnd: at once in the end pose (a prop rebuilt after it happened).
    void ShowDropped(bool atEnd);
    void ShowDeadFish(bool atEnd);
};

}  // namespace duskhouse
