/*
 * Writes static class members directly, so the reset works without any prop instance existing in
 * the scene.
 */
#include "world/EventPropFlags.h"

#include "world/Object_Fireplace.h"
#include "world/Object_FishBowl.h"
#include "world/Object_Frame.h"

namespace duskhouse {

void EventPropFlags::ResetForNewGame() {
    Object_Fireplace::isOn = true;
    Object_FishBowl::isDrop = false;
    Object_FishBowl::isDeathFish = false;
    Object_Frame::isDrop = false;
}

}  // namespace duskhouse
