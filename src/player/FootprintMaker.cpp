/*
 * Measures each frame how far the object has moved from its last print and, once footCreateDist is
 * reached, takes a print from the pool, turns it, shapes it for the other foot and plays the
 * floor's sound. The place of that print starts the next measurement, so spacing depends on
 * distance and not on time. Without a pool or a print, the step is silent too.
 */
#include "player/FootprintMaker.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "player/Footprint.h"
#include "player/FootprintPool.h"

namespace duskhouse {

namespace {
// MAT has no case of its own and sounds like GROUND.
SFX MakerSound(FootType type) {
    switch (type) {
        case FootType::CARPET:
            return SFX::FootCarpet;
        case FootType::TILE:
            return SFX::FootTile;
        case FootType::WATER:
            return SFX::FootWater;
        default:
            return SFX::FootGround;
    }
}
}  // namespace

void FootprintMaker::Awake() {
    trans = &transform();
    lastPrintPos = trans->position();
}

void FootprintMaker::Update() {
    const engine::Vector3 pos = trans->position();
    if (engine::Vector3::Distance(lastPrintPos, pos) < footCreateDist) return;
    FootprintPool* pool = footPool.Get();
    Footprint* print = pool ? pool->Get(pos) : nullptr;
    if (!print) {
        lastPrintPos = pos;  // nothing to place; do not retry every frame
        return;
    }
    createFootObject = &print->gameObject();
    const engine::Vector3 up = trans->up();
    // Turns the up axis by dirAdjustZ: with -90, (0, 1) becomes (1, 0).
    const float a = dirAdjustZ * engine::kDeg2Rad;
    print->transform().SetUp(
        {up.x * std::cos(a) - up.y * std::sin(a), up.x * std::sin(a) + up.y * std::cos(a), 0});
    // Flipped before use, so a maker that starts with true leaves a left print first.
    isRightFoot = !isRightFoot;
    print->Init(isRightFoot);
    if (engine::AudioSource* src = footSound.Get()) {
        SoundManager* sm = SoundManager::Instance();
        if (auto clip = sm ? sm->GetAudioClip(MakerSound(currentFootType)) : nullptr) {
            src->clip = engine::Asset<engine::AudioClip>(clip, clip->name());
            src->Play();
        }
    }
    // Read back after Init, so a shift Init gives the print's transform counts towards the next
    // distance.
    lastPrintPos = print->transform().position();
}

DH_REGISTER_COMPONENT(FootprintMaker, engine::Component) {
    t.Field<&FootprintMaker::footSound>("footSound");
    t.Field<&FootprintMaker::dirAdjustZ>("dirAdjustZ");
    t.Field<&FootprintMaker::footCreateDist>("footCreateDist");
    t.Field<&FootprintMaker::isRightFoot>("isRightFoot");
    t.Field<&FootprintMaker::footPool>("footPool");
    t.Field<&FootprintMaker::currentFootType>("currentFootType");
}

}  // namespace duskhouse
