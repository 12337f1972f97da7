/*
 * Reads the stored shadow setting and keeps one listener's registration for its change event. Add
 * remembers the bus and the listener so that Remove can take off the same pair; only the latest
 * pair is kept, so call Remove before another Add.
 */
#include "world/ShadowSetting.h"

#include <string>

#include "core/DataManager.h"
#include "platform/core/Log.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;

bool ShadowSettingOn() {
    const DataManager* data = DataManager::Instance();
    return data ? data->isActiveShadow : true;
}

void ShadowListener::Add(Bus::OnEvent listener, const char* owner) {
    Bus* bus = Bus::Instance();
    if (!bus) {
        engine::Log::Once("shadow.nobus", engine::LogLevel::Warning,
                          std::string(owner) + ": no EventLibrary; the shadow setting is not heard");
        return;
    }
    bus->AddListener(EVENT_TYPE::ON_OFF_SHADOW, listener);
    bus_ = bus;
    listener_ = listener;
}

void ShadowListener::Remove() {
    if (Bus* bus = bus_.Get(); bus && listener_) bus->RemoveListener(EVENT_TYPE::ON_OFF_SHADOW, *listener_);
    // Clearing both fields makes a second Remove do nothing.
    bus_ = nullptr;
    listener_.reset();
}

}  // namespace duskhouse
