#pragma once
// The engine system behind Input.h. The World creates it from the registry
// ("input", order 100); tests that want input without the other facilities add
// it themselves: world.AddSystem(engine::CreateInputSystem(world, world.config())).

#include <memory>

#include "platform/core/EngineSystem.h"

namespace engine {

class World;
struct EngineConfig;

std::unique_ptr<EngineSystem> CreateInputSystem(World& world, const EngineConfig& config);

}  // namespace engine
