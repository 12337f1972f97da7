#pragma once
// The engine system that runs the 2D physics world. The World creates it from the
// registry ("physics", order 200); tests that want physics without the other
// facilities add it themselves: world.AddSystem(engine::CreatePhysicsSystem(world, world.config())).
//
// Each frame it runs fixed steps of Time::fixedDeltaTime() (0.02 s by default) as the
// scaled frame time demands, at most kMaxPhysicsStepsPerFrame (time beyond that is
// dropped, so a long frame cannot spiral); time scale 0 runs none. Before every step
// bodies take their transforms, after it moving bodies write theirs back and the
// contacts of the step are delivered.

#include <memory>

#include "platform/core/EngineSystem.h"

namespace engine {

class World;
struct EngineConfig;

constexpr int kMaxPhysicsStepsPerFrame = 8;

std::unique_ptr<EngineSystem> CreatePhysicsSystem(World& world, const EngineConfig& config);

}  // namespace engine
