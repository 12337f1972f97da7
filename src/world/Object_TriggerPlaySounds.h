#pragma once
// When the child enters, plays a burst of playCountAtOnce sounds playDelay seconds
// apart; contacts during a burst are ignored and a use is charged when it ends.

#include "audio/SoundTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace duskhouse {

class Object_TriggerPlaySounds : public engine::Component {
public:
    int playCount = 0;
    int remainPlayCount = 0;  // starts at playCount on creation
    SFX playSfx{};
    int playCountAtOnce = 0;
    float playDelay = 0.0f;  // seconds after each sound of the burst, the last included
    engine::SequenceHandle playCor;

    bool IsBursting() const { return playCor.valid() && playCor.IsRunning(); }

protected:
    void Awake() override { remainPlayCount = playCount; }
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    engine::Sequence Burst();
};

}  // namespace duskhouse
