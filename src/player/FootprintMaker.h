#pragma once
// Leaves alternating prints behind any walking object, one every footCreateDist
// units, with the floor's footstep sound on its own channel if it has one.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "player/FootType.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

namespace duskhouse {

class FootprintPool;

class FootprintMaker : public engine::Component {
public:
    engine::Ref<engine::AudioSource> footSound;  // optional
    float dirAdjustZ = -90.0f;                   // degrees added to the object's up axis for a print
    float footCreateDist = 0.5f;                 // world units between prints
    engine::Transform* trans = nullptr;
    engine::Vector3 lastPrintPos;
    bool isRightFoot = true;
    engine::Ref<engine::GameObject> createFootObject;
    engine::Ref<FootprintPool> footPool;
    FootType currentFootType = FootType::GROUND;

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace duskhouse
