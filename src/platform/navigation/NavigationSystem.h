#pragma once
// The engine system of the navigation facility ("navigation", order 300): swaps
// finished background builds in right after physics, so the frame's updates see
// the new surface, and draws the debug view (toggled with F3 on the desktop).
// The World creates it from the registry; tests add it themselves.

#include <memory>

#include "platform/core/EngineSystem.h"

namespace engine {

class World;
struct EngineConfig;

std::unique_ptr<EngineSystem> CreateNavigationSystem(World& world, const EngineConfig& config);

// Whether the navigation debug view of the current world is showing.
bool NavigationDebugViewShown();

}  // namespace engine
