#pragma once
// Runs the timed sequences of every component (frame stage 6). Internal to the core;
// components use Component::StartSequence.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace engine {

class Component;
class World;

struct SequenceRecord {
    enum class Wait : uint8_t { None, Scaled, Real, Frame, Condition, Other };
    uint64_t id = 0;
    Component* owner = nullptr;  // valid while the record runs (stopped before the owner dies)
    Sequence::Handle root;
    std::coroutine_handle<> activeFrame;  // innermost frame that suspended last
    Wait wait = Wait::None;
    double until = 0;
    uint64_t suspendFrame = 0;
    void* conditionContext = nullptr;
    bool (*conditionTest)(void*) = nullptr;
    bool conditionNegate = false;
    uint64_t other = 0;
    bool finished = false;
    bool stopRequested = false;
    bool executing = false;
};

class SequenceScheduler {
public:
    explicit SequenceScheduler(World& world) : world_(world) {}
    ~SequenceScheduler();

    SequenceHandle Start(Component* owner, Sequence sequence);
    void Stop(uint64_t id);
    void StopAll(const Component* owner);
    bool IsRunning(uint64_t id) const;
    size_t runningCount() const { return byId_.size(); }

    // Resumes every sequence whose wait is over (frame stage 6).
    void Tick();

    World& world() { return world_; }
    static SequenceScheduler* Current();

private:
    void Resume(SequenceRecord& r);
    void Finish(SequenceRecord& r);
    World& world_;
    std::vector<std::unique_ptr<SequenceRecord>> records_;
    std::unordered_map<uint64_t, SequenceRecord*> byId_;
    uint64_t nextId_ = 1;
    bool ticking_ = false;
};

}  // namespace engine
