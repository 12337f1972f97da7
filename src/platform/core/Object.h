#pragma once
// Base of everything scene data can reference (objects and components), and the
// generation-checked weak handle Ref<T> that reads as none once its target is destroyed.

#include <cstdint>
#include <vector>

namespace engine {

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // False from the moment Destroy is called on it (or on an owner), although the
    // object itself stays in memory and keeps receiving events until the frame ends.
    bool IsAlive() const;
    uint32_t HandleIndex() const { return slot_; }
    uint32_t HandleGeneration() const;

protected:
    // Makes every Ref to this object read as none from now on.
    void InvalidateHandles();

private:
    uint32_t slot_ = 0;
};

namespace detail {
struct HandleSlot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
// The slot table; main thread only. Slot 0 is the permanent "none".
std::vector<HandleSlot>& HandleSlots();
}  // namespace detail

// A weak reference. Copyable, comparable, never dangles: Get() is null once the
// target was destroyed, even if its slot was reused since.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}   // NOLINT
    Ref(T* p) { Reset(p); }  // NOLINT
    template <class U>
    Ref(const Ref<U>& o) {  // NOLINT: upcast
        Reset(static_cast<T*>(o.Get()));
    }

    T* Get() const {
        if (index_ == 0) return nullptr;
        const auto& s = detail::HandleSlots()[index_];
        return s.generation == generation_ ? static_cast<T*>(s.ptr) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset(T* p = nullptr) {
        if (p && p->IsAlive()) {
            index_ = p->HandleIndex();
            generation_ = p->HandleGeneration();
        } else {
            index_ = 0;
            generation_ = 0;
        }
    }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
