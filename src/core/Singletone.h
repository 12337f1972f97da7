#pragma once
// Base of the manager-like components: at most one live registered instance per
// type, reachable through T::Instance().
//
//   class SoundManager : public Singletone<SoundManager> {
//       void Awake() override {
//           if (!AwakeSingletone()) return;  // duplicate: already destroyed
//           ... own creation work ...
//       }
//   };
//   DH_REGISTER_COMPONENT(SoundManager, Singletone<SoundManager>) { ... }
//
// Nothing is unregistered on destruction: the weak reference reads none once the
// registered component is destroyed, so the next component of the type registers.
// A scene that carries its own copy of the managers (so it can also start on its own)
// keeps working when it follows another: its copy steps aside, and the calls its scene
// data binds to the copy go to the live instance.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace duskhouse {

template <class T>
class Singletone : public engine::Component {
public:
    // The registered component, or null (never registered, or destroyed since).
    static T* Instance() { return instance_.Get(); }

protected:
    // The creation step. Returns false when a live instance was already registered:
    // this component has then been destroyed (the component alone, not its object)
    // and must do no further creation work.
    bool AwakeSingletone() {
        // Scene data that calls this type's copy in a later scene reaches the live one.
        const_cast<engine::TypeInfo&>(GetType()).liveInstance = [] {
            return static_cast<engine::Component*>(instance_.Get());
        };
        if (T* live = instance_.Get(); live && live != this) {
            gameObject().world().Destroy(this);
            return false;
        }
        instance_.Reset(static_cast<T*>(this));
        return true;
    }

    void Awake() override { AwakeSingletone(); }

private:
    static inline engine::Ref<T> instance_;
};

}  // namespace duskhouse
