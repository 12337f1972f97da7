#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   engine::Sequence Blink() {
//       co_await engine::WaitSeconds{0.5f};   // scaled game time
//       co_await engine::WaitRealSeconds{1};  // unscaled time
//       co_await engine::NextFrame{};
//       co_await engine::WaitUntil{[&] { return ready; }};
//       co_await OtherSequence();             // runs it to its end (stopped with this one)
//   }
//   handle = StartSequence(Blink());
//
// Starting runs the body at once up to its first suspension. Stopping marks it
// finished; code after the stop call runs on to the next suspension, where the
// frame is destroyed. A frame is never destroyed while it is executing.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class SequenceScheduler;
struct SequenceRecord;

struct WaitSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};
struct NextFrame {};
// A condition checked once a frame. GCC 12 destroys temporaries of a co_await
// expression twice, so the condition is held by address, never owned: pass a lambda
// that captures only references or `this` (trivially destructible), or a named
// callable that outlives the wait (`auto ready = [p] {...}; co_await WaitUntil{ready};`).
struct WaitUntil {
    template <class F>
    WaitUntil(F&& f)  // NOLINT: built from the condition
        : context(const_cast<void*>(static_cast<const void*>(&f))), test(&Call<std::remove_reference_t<F>>) {
        static_assert(
            std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_reference_t<F>>,
            "name a condition that owns state before awaiting it (see WaitUntil)");
    }
    void* context;
    bool (*test)(void*);
    bool negate = false;

private:
    template <class F>
    static bool Call(void* c) {
        return (*static_cast<F*>(c))();
    }
};
struct WaitWhile : WaitUntil {
    template <class F>
    WaitWhile(F&& f) : WaitUntil(std::forward<F>(f)) {  // NOLINT
        negate = true;
    }
};

// Identifies a started sequence; reads as finished once it ended or was stopped.
class SequenceHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    bool valid() const { return id_ != 0; }
    // True while the sequence has neither ended nor been stopped.
    bool IsRunning() const;
    bool operator==(const SequenceHandle&) const = default;

private:
    uint64_t id_ = 0;
};

struct SequencePromise;

class Sequence {
public:
    using promise_type = SequencePromise;
    using Handle = std::coroutine_handle<SequencePromise>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }
    Handle handle() const { return handle_; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct SequencePromise {
    SequenceRecord* record = nullptr;
    std::coroutine_handle<> continuation;  // parent sequence awaiting this one
    std::exception_ptr exception;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Sequence::Handle h) noexcept;
        void await_resume() noexcept {}
    };

    Sequence get_return_object() { return Sequence(Sequence::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    // Awaiters are trivially destructible on purpose (see WaitUntil).
    struct WaitAwaiter {
        int kind;
        double amount;
        uint64_t other;
        void* context;
        bool (*test)(void*);
        bool negate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Sequence::Handle h) const;
        void await_resume() const noexcept {}
    };
    WaitAwaiter await_transform(WaitSeconds w) { return {1, w.seconds, 0, nullptr, nullptr, false}; }
    WaitAwaiter await_transform(WaitRealSeconds w) { return {2, w.seconds, 0, nullptr, nullptr, false}; }
    WaitAwaiter await_transform(NextFrame) { return {3, 0, 0, nullptr, nullptr, false}; }
    WaitAwaiter await_transform(const WaitUntil& w) { return {4, 0, 0, w.context, w.test, w.negate}; }
    // Waits for an independently started sequence to end.
    WaitAwaiter await_transform(SequenceHandle h) { return {5, 0, h.id(), nullptr, nullptr, false}; }

    // The awaited child frame, owned here until it finishes (or this frame dies).
    Sequence::Handle child;
    ~SequencePromise() {
        if (child) child.destroy();
    }
    struct ChildAwaiter {
        SequencePromise* parent;
        bool await_ready() const noexcept { return !parent->child; }
        std::coroutine_handle<> await_suspend(Sequence::Handle parentHandle);
        void await_resume();
    };
    ChildAwaiter await_transform(Sequence&& c) {
        if (child) child.destroy();
        child = c.Release();
        return {this};
    }
};

}  // namespace engine
