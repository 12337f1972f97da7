#pragma once
// A facility that takes part in the frame (input, physics, audio, lighting, render).
// Systems are created by the World from the registry in registration order of
// their `order` value; each hook runs at its fixed place in the frame.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;
struct EngineConfig;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // After time, before physics: poll devices, post pointer events.
    virtual void OnInput() {}
    // The fixed physics steps of this frame, then contact dispatch.
    virtual void OnPhysics() {}
    // After updates, sequences, tweens and LateUpdate: derived state (listener,
    // light receivers).
    virtual void OnLateFrame() {}
    // After end of frame (destruction, scene switch), drawn or not: the last of the
    // frame's logic, such as the interface's layout that drawing then only reads.
    virtual void OnFrameEnd() {}
    // After OnFrameEnd, only in frames that are drawn.
    virtual void OnRender() {}
    // The active scene is about to be unloaded (its objects are still there).
    virtual void OnSceneUnloading() {}
    // The world is being torn down: objects are destroyed next, and systems should
    // stop calling game code (contacts, events) for them.
    virtual void OnWorldShutdown() {}
};

using SystemFactory = std::function<std::unique_ptr<EngineSystem>(World&, const EngineConfig&)>;

// Static registration of systems: `static engine::SystemRegistrar r{"physics", 200, factory};`
struct SystemRegistrar {
    SystemRegistrar(std::string name, int order, SystemFactory factory);
};

struct SystemEntry {
    std::string name;
    int order;
    SystemFactory factory;
};
std::vector<SystemEntry>& RegisteredSystems();

}  // namespace engine
