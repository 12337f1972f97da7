#pragma once
// Helpers the event props share: bus registration while active, and one log line
// per object and field when a part they look up is missing.

#include <initializer_list>
#include <string>

#include "core/EventLibrary.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace duskhouse {

namespace propevents {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;

// Registers `listener` for `types` on the bus, if there is one.
inline void Listen(std::initializer_list<EVENT_TYPE> types, const EventLibrary::OnEvent& listener) {
    if (EventLibrary* bus = EventLibrary::Instance())
        for (EVENT_TYPE t : types) bus->AddListener(t, listener);
}
inline void Unlisten(std::initializer_list<EVENT_TYPE> types, const EventLibrary::OnEvent& listener) {
    if (EventLibrary* bus = EventLibrary::Instance())
        for (EVENT_TYPE t : types) bus->RemoveListener(t, listener);
}
inline void Post(EVENT_TYPE type, engine::Component* sender) {
    if (EventLibrary* bus = EventLibrary::Instance()) bus->PostNotification(type, sender);
}
inline void Post(EVENT_TYPE type, engine::Component* sender, bool value) {
    if (EventLibrary* bus = EventLibrary::Instance()) bus->PostNotification(type, sender, value);
}

// "Room/Bowl: Object_FishBowl.fishAni is not set; that step is skipped", once per object and field.
inline void ReportMissing(const engine::Component& c, const char* type, const char* field) {
    const std::string path = c.gameObject().Path();
    engine::Log::Once(std::string(type) + "." + path + "." + field, engine::LogLevel::Warning,
                      path + ": " + type + "." + field + " is not set; that step is skipped");
}

}  // namespace propevents

}  // namespace duskhouse
