/*
 * Gives each Object a slot in a shared table, which Ref checks by index and generation. Freed
 * slots are reused, the latest first.
 */
#include "platform/core/Object.h"

#include <cassert>

namespace engine {
namespace detail {
std::vector<HandleSlot>& HandleSlots() {
    // Starts with one entry so that the first object gets slot 1, as Ref reads index 0 as none.
    static std::vector<HandleSlot> slots(1);
    return slots;
}
namespace {
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
}  // namespace
}  // namespace detail

Object::Object() {
    auto& slots = detail::HandleSlots();
    auto& free = detail::FreeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[slot_].ptr = this;
}

Object::~Object() {
    auto& slots = detail::HandleSlots();
    // InvalidateHandles may already have raised the generation and cleared ptr; it is not raised
    // again then.
    if (slots[slot_].ptr == this) slots[slot_].generation++;
    slots[slot_].ptr = nullptr;
    detail::FreeSlots().push_back(slot_);
}

bool Object::IsAlive() const {
    return detail::HandleSlots()[slot_].ptr == this;
}

uint32_t Object::HandleGeneration() const {
    return detail::HandleSlots()[slot_].generation;
}

void Object::InvalidateHandles() {
    auto& s = detail::HandleSlots()[slot_];
    if (s.ptr == this) {
        s.generation++;
        s.ptr = nullptr;
    }
}

}  // namespace engine
