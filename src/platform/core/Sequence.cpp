/*
 * Runs coroutines across frames. A co_await stores what it waits for in a SequenceRecord, shared
 * by a root sequence and the children it awaits; Tick tests that record and Resume continues the
 * innermost suspended frame. Finish destroys the root frame, and child frames go with it through
 * the promise destructor. The finished record itself stays in records_ until the end of a Tick, so
 * code further up the stack can still read it.
 */
#include "platform/core/Sequence.h"

#include <cassert>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/World.h"

namespace engine {

// Without a current world this reads as not running.
bool SequenceHandle::IsRunning() const {
    auto* s = SequenceScheduler::Current();
    return s && s->IsRunning(id_);
}

// Returning the parent's handle resumes it directly, within the same Resume call. A root has no
// continuation, so the no-op handle returns control to Resume, which can still read done() and the
// exception because the frame is suspended, not destroyed.
std::coroutine_handle<> SequencePromise::FinalAwaiter::await_suspend(Sequence::Handle h) noexcept {
    auto cont = h.promise().continuation;
    if (cont) return cont;
    return std::noop_coroutine();
}

void SequencePromise::WaitAwaiter::await_suspend(Sequence::Handle h) const {
    SequenceRecord* r = h.promise().record;
    assert(r && "a sequence must be started with Component::StartSequence");
    World& w = World::Current();
    // This may be a child's frame; the record is the root's, so Resume continues the child and not
    // the root.
    r->activeFrame = h;
    r->suspendFrame = w.time().frameCount;
    // The kinds are those set by the await_transform overloads. With WaitSeconds{0.5f} awaited at
    // time 10, until becomes 10.5.
    switch (kind) {
        case 1:
            r->wait = SequenceRecord::Wait::Scaled;
            r->until = w.time().time + amount;
            break;
        case 2:
            r->wait = SequenceRecord::Wait::Real;
            r->until = w.time().unscaledTime + amount;
            break;
        case 3:
            r->wait = SequenceRecord::Wait::Frame;
            break;
        case 4:
            r->wait = SequenceRecord::Wait::Condition;
            r->conditionContext = context;
            r->conditionTest = test;
            r->conditionNegate = negate;
            break;
        default:
            r->wait = SequenceRecord::Wait::Other;
            r->other = other;
            break;
    }
}

std::coroutine_handle<> SequencePromise::ChildAwaiter::await_suspend(Sequence::Handle parentHandle) {
    auto& cp = parent->child.promise();
    // Sharing the record lets waits inside the child suspend the whole chain. The returned handle
    // starts the child at once.
    cp.record = parentHandle.promise().record;
    cp.continuation = parentHandle;
    return parent->child;
}

void SequencePromise::ChildAwaiter::await_resume() {
    // Taken out of the promise first, so its destructor cannot destroy the child a second time.
    // The exception is copied before destroy() because it lives in the child's promise, then
    // rethrown inside the parent.
    Sequence::Handle c = std::exchange(parent->child, {});
    if (!c) return;
    std::exception_ptr ex = c.promise().exception;
    c.destroy();
    if (ex) std::rethrow_exception(ex);
}

// --- scheduler ---------------------------------------------------------------

SequenceScheduler::~SequenceScheduler() {
    // Only roots are destroyed here; each promise destroys the child it still holds.
    for (auto& r : records_)
        if (r->root) r->root.destroy();
}

SequenceScheduler* SequenceScheduler::Current() {
    World* w = World::CurrentOrNull();
    return w ? &w->sequences() : nullptr;
}

SequenceHandle SequenceScheduler::Start(Component* owner, Sequence sequence) {
    auto h = sequence.Release();
    if (!h) return {};
    auto rec = std::make_unique<SequenceRecord>();
    rec->id = nextId_++;
    rec->owner = owner;
    rec->root = h;
    h.promise().record = rec.get();
    SequenceRecord* r = rec.get();
    // Registered before the first Resume, so the body can already be found by id and stopped. The
    // record is held by unique_ptr, so its address survives growth of records_ when the body
    // starts other sequences.
    records_.push_back(std::move(rec));
    byId_[r->id] = r;
    SequenceHandle handle(r->id);
    Resume(*r);
    return handle;
}

void SequenceScheduler::Resume(SequenceRecord& r) {
    r.wait = SequenceRecord::Wait::None;
    r.executing = true;
    // The innermost frame that suspended last; a finished child hands control back
    // to its parent through FinalAwaiter within this same resume.
    std::coroutine_handle<> target = r.activeFrame ? r.activeFrame : std::coroutine_handle<>(r.root);
    target.resume();
    r.executing = false;
    // A stop requested while the body ran takes effect here, once the frame is suspended.
    if (r.root.done() || r.stopRequested) {
        // Copied out now, since Finish destroys the promise that holds it.
        std::exception_ptr ex = r.root.done() ? r.root.promise().exception : nullptr;
        Finish(r);
        // A failing sequence ends alone; the frame goes on.
        if (ex) {
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& e) {
                Log::Error(std::string("A timed sequence failed: ") + e.what());
            } catch (...) {
                Log::Error("A timed sequence failed");
            }
        }
    }
}

void SequenceScheduler::Finish(SequenceRecord& r) {
    if (r.finished) return;
    // Set before destroy(): destructors of the coroutine's locals may call Stop on this same
    // sequence, which then returns at the check above.
    r.finished = true;
    if (r.root) {
        r.root.destroy();
        r.root = {};
    }
    byId_.erase(r.id);
}

void SequenceScheduler::Stop(uint64_t id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    SequenceRecord& r = *it->second;
    r.stopRequested = true;
    // An executing frame must not be destroyed; Resume finishes it at its next suspension.
    if (!r.executing) Finish(r);
}

void SequenceScheduler::StopAll(const Component* owner) {
    for (auto& r : records_)
        if (!r->finished && r->owner == owner) {
            r->stopRequested = true;
            if (!r->executing) Finish(*r);
        }
}

bool SequenceScheduler::IsRunning(uint64_t id) const {
    return byId_.count(id) != 0;
}

void SequenceScheduler::Tick() {
    World& w = world_;
    const uint64_t frame = w.time().frameCount;
    // Sequences started during this pass are left for the next Tick. Indexing is needed because
    // such a start may reallocate records_.
    const size_t n = records_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceRecord& r = *records_[i];
        // A sequence suspended in frame 7 is first tested in frame 8, even if it waits for zero
        // seconds.
        if (r.finished || r.executing || frame <= r.suspendFrame) continue;
        bool ready = false;
        switch (r.wait) {
            case SequenceRecord::Wait::Scaled:
                // The tolerance absorbs rounding: with until at 10.5, a time of 10.4999999995 is
                // ready.
                ready = w.time().time >= r.until - 1e-9;
                break;
            case SequenceRecord::Wait::Real:
                ready = w.time().unscaledTime >= r.until - 1e-9;
                break;
            case SequenceRecord::Wait::Frame:
                ready = true;
                break;
            case SequenceRecord::Wait::Condition:
                // WaitWhile sets conditionNegate, so it is ready once the test returns false.
                ready = r.conditionTest && (r.conditionTest(r.conditionContext) != r.conditionNegate);
                break;
            case SequenceRecord::Wait::Other:
                // An id that has ended, or 0 from an empty handle, is not in byId_, so the wait is
                // over.
                ready = !IsRunning(r.other);
                break;
            case SequenceRecord::Wait::None:
                ready = false;
                break;
        }
        // Checked again because the condition itself may have stopped this sequence, and its frame
        // would be gone.
        if (ready && !r.finished) Resume(r);
    }
    // Drop finished records, keeping start order.
    std::erase_if(records_, [](const std::unique_ptr<SequenceRecord>& r) { return r->finished; });
}

}  // namespace engine
