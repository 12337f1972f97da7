#pragma once
// Callback lists wired in scene data (target object, operation, optional constant
// argument) plus listeners added by code; Invoke calls the data-wired ones first,
// in order, then the code listeners in the order they were added.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

class GameObject;
struct OpInfo;
struct TypeInfo;

enum class CallArgKind : uint32_t { None, Bool, Int, Float, String, Object };

struct CallArg {
    CallArgKind kind = CallArgKind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Ref<GameObject> object;
};

struct PersistentCall {
    Ref<Object> target;                    // a component, or the GameObject for its own operations
    const TypeInfo* targetType = nullptr;  // the component's type (null for a GameObject)
    const OpInfo* op = nullptr;
    CallArg arg;
    bool dynamicArg = false;  // pass the list's own argument instead of `arg`
    std::string description;  // "Path/To/Object.Type.Op" for logs
};

class CallbackListBase {
public:
    virtual ~CallbackListBase() = default;
    std::vector<PersistentCall>& persistentCalls() { return persistent_; }
    const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }
    size_t listenerCount() const;

protected:
    // Calls every persistent call. A target that is gone is passed over with a log
    // line, unless its type has one live instance (a manager whose copy in this scene
    // stepped aside for the one that came before): the call then goes to that one.
    void InvokePersistent(const CallArg* dynamic) const;
    std::vector<PersistentCall> persistent_;
    size_t runtimeCount_ = 0;
};

template <class... Args>
class CallbackList : public CallbackListBase {
public:
    using Fn = std::function<void(Args...)>;
    int AddListener(Fn fn) {
        runtime_.push_back({nextId_, std::move(fn)});
        runtimeCount_ = runtime_.size();
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(runtime_, [id](const auto& e) { return e.first == id; });
        runtimeCount_ = runtime_.size();
    }
    // Drops the code-added listeners (not the data-wired ones).
    void RemoveAllListeners() {
        runtime_.clear();
        runtimeCount_ = 0;
    }
    void Invoke(Args... args) const {
        if constexpr (sizeof...(Args) == 1) {
            CallArg dyn = MakeArg(args...);
            InvokePersistent(&dyn);
        } else {
            InvokePersistent(nullptr);
        }
        // Copy: a listener may add or remove listeners.
        auto copy = runtime_;
        for (auto& e : copy) e.second(args...);
    }

private:
    template <class A>
    static CallArg MakeArg(const A& a) {
        CallArg c;
        if constexpr (std::is_same_v<A, bool>) {
            c.kind = CallArgKind::Bool;
            c.b = a;
        } else if constexpr (std::is_same_v<A, int>) {
            c.kind = CallArgKind::Int;
            c.i = a;
        } else if constexpr (std::is_same_v<A, float>) {
            c.kind = CallArgKind::Float;
            c.f = a;
        } else if constexpr (std::is_same_v<A, std::string>) {
            c.kind = CallArgKind::String;
            c.s = a;
        } else if constexpr (std::is_pointer_v<A>) {
            // An object, a component or a contact record passes the object it is about,
            // so data-wired calls taking a GameObject* get it as their dynamic argument.
            c.kind = CallArgKind::Object;
            if (!a) return c;
            if constexpr (std::is_convertible_v<A, const GameObject*>)
                c.object = Ref<GameObject>(const_cast<GameObject*>(static_cast<const GameObject*>(a)));
            else if constexpr (requires { a->gameObject(); })
                c.object = Ref<GameObject>(&a->gameObject());
            else if constexpr (requires { a->gameObject; })
                c.object = Ref<GameObject>(a->gameObject);
        }
        return c;
    }
    std::vector<std::pair<int, Fn>> runtime_;
    int nextId_ = 1;
};

}  // namespace engine
