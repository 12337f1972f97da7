#pragma once
// Plays a sound effect when the child enters, a limited number of times
// (negative: unlimited).

#include "audio/SoundTypes.h"
#include "platform/core/Component.h"

namespace duskhouse {

class Object_TriggerPlaySound : public engine::Component {
public:
    int playCount = 0;
    int remainPlayCount = 0;  // starts at playCount on creation
    SFX playSfx{};

protected:
    void Awake() override { remainPlayCount = playCount; }
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace duskhouse
