#pragma once
// Base of every behaviour. The hooks run in the engine's documented order
// (see World.h); override the ones you need.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct TypeInfo;
class Collider2D;     // physics facility
struct Collision2D;   // physics facility
struct PointerEvent;  // below

// A pointer (mouse or finger) event in screen pixels, origin top-left.
struct PointerEvent {
    int pointerId = 0;  // 0 = mouse / first finger
    Vector2 position;   // screen pixels
    Vector2 pressPosition;
    Vector2 delta;
};

// The engine's hook boundaries, for the log line of a hook that threw.
enum class Hook : uint32_t {
    Awake,
    OnEnable,
    Start,
    Update,
    LateUpdate,
    OnDisable,
    OnDestroy,
    Trigger,
    Collision,
    Pointer,
    DelayedCall
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const { return tag() == t; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;

    // The registered type of this component (its name, fields and operations).
    const TypeInfo& GetType() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // --- timed sequences -----------------------------------------------------
    // Runs the sequence at once up to its first suspension; it is stopped when the
    // object becomes inactive or the component is destroyed.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

    // --- delayed calls by name (not stopped by deactivation) ------------------
    // Calls the registered operation `op` (no argument) after `delaySeconds` of scaled
    // time, and then every `repeatSeconds` if that is above zero.
    void Invoke(std::string_view op, float delaySeconds, float repeatSeconds = 0.0f);
    void CancelInvoke(std::string_view op);
    void CancelInvoke();
    bool IsInvoking(std::string_view op) const;

    // --- hooks ----------------------------------------------------------------
    // Creation: once, when the object is first active in the hierarchy.
    virtual void Awake() {}
    // Every time the component becomes active and enabled.
    virtual void OnEnable() {}
    // Once, before the first Update.
    virtual void Start() {}
    // Every frame while active and enabled (after Start).
    virtual void Update();
    // After every Update of the frame, sequences and tweens.
    virtual void LateUpdate();
    virtual void OnDisable() {}
    // Only if Awake ran.
    virtual void OnDestroy() {}

    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}

    // Pointer hooks; an element receives them only if it takes pointers (ui facility).
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    mutable const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and no OnDisable since
    bool destroyPending_ = false;
    bool noUpdate_ = false;      // Update not overridden
    bool noLateUpdate_ = false;  // LateUpdate not overridden
    int updateSlot_ = -1;
    int lateSlot_ = -1;
    uint32_t failedHooks_ = 0;  // hooks whose exception has been logged (bit per Hook)

    friend void ReportHookFailure(Component& c, Hook hook, const char* what);
};

const char* HookName(Hook hook);

// Logs that `hook` of `c` threw: once per component and hook, with the object's path,
// the component's type and the message.
void ReportHookFailure(Component& c, Hook hook, const char* what);

// Runs one hook of `c`. Failures are not raised to the player: an exception ends
// only this call, is logged, and the frame goes on.
template <class F>
inline void GuardHook(Component& c, Hook hook, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        ReportHookFailure(c, hook, e.what());
    } catch (...) {
        ReportHookFailure(c, hook, "an exception that is not a std::exception");
    }
}

}  // namespace engine

#include "platform/core/GameObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}
}  // namespace engine
