#pragma once
// The shadow setting as room elements and shadow switches hear it: ON_OFF_SHADOW
// from creation to destruction (not merely while active), and the stored value.

#include <optional>

#include "core/EventLibrary.h"
#include "platform/core/Object.h"

namespace duskhouse {

// The stored shadow setting; on when there is no data store.
bool ShadowSettingOn();

// One component's ON_OFF_SHADOW registration.
class ShadowListener {
public:
    using Bus = KestrelLibrary::EventSystem::EventLibrary;
    // Registers on the live bus; `owner` names the object in the log line when there is none.
    void Add(Bus::OnEvent listener, const char* owner);
    void Remove();

private:
    engine::Ref<Bus> bus_;
    std::optional<Bus::OnEvent> listener_;
};

}  // namespace duskhouse
