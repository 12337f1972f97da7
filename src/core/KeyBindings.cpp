/*
 * Maps actions to keys through the settings store, with built-in defaults behind it. Get reads the
 * store on each call, so a key saved by Set is what Held and WentDown use from their next call.
 * Set goes through Get to see the keys in effect, defaults included, when it swaps.
 */
#include "core/KeyBindings.h"

#include <string>

#include "core/SettingsKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace duskhouse {

using engine::Key;

namespace {
// Indexed by the number of the BindAction, like kDefaults; both must keep the enum's order.
constexpr std::array<const char*, kBindActionCount> kStoreKeys = {
    SettingsKeys::keyWalkUp, SettingsKeys::keyWalkDown, SettingsKeys::keyWalkLeft, SettingsKeys::keyWalkRight,
    SettingsKeys::keyFlashlight};
constexpr std::array<Key, kBindActionCount> kDefaults = {Key::W, Key::S, Key::A, Key::D, Key::F};
size_t Index(BindAction a) {
    return static_cast<size_t>(a);
}
}  // namespace

namespace KeyBindings {

Key Default(BindAction action) {
    return kDefaults[Index(action)];
}

bool IsChoosable(Key key) {
    auto v = static_cast<uint32_t>(key);
    return key == Key::Space || (v >= static_cast<uint32_t>(Key::W) && v < static_cast<uint32_t>(Key::Count));
}

Key Get(BindAction action) {
    const char* storeKey = kStoreKeys[Index(action)];
    engine::Settings& s = engine::GetSettings();
    if (!SettingsKeys::IsStored(s, storeKey)) return Default(action);
    int v = s.GetInt(storeKey, -1);
    Key k = static_cast<Key>(v);
    if (v < 0 || v >= static_cast<int>(Key::Count) || !IsChoosable(k)) {
        // Logged once per store key, because Held and WentDown come through here on each call.
        engine::Log::Once(std::string("bad-binding:") + storeKey, engine::LogLevel::Warning,
                          std::string("Stored ") + storeKey + " " + std::to_string(v) +
                              " is not a key that can be chosen; using the default");
        return Default(action);
    }
    return k;
}

bool Set(BindAction action, Key key) {
    if (!IsChoosable(key)) return false;
    // Read before anything is written, since the swap needs it. With the defaults in effect,
    // Set(WalkUp, S) reads W here, stores W for WalkDown and then S for WalkUp.
    Key old = Get(action);
    for (int i = 0; i < kBindActionCount; ++i) {
        auto other = static_cast<BindAction>(i);
        if (other != action && Get(other) == key)
            engine::GetSettings().SetInt(kStoreKeys[i], static_cast<int>(old));
    }
    engine::GetSettings().SetInt(kStoreKeys[Index(action)], static_cast<int>(key));
    return true;
}

bool Held(BindAction action) {
    return engine::Input::GetKey(Get(action));
}
bool WentDown(BindAction action) {
    return engine::Input::GetKeyDown(Get(action));
}

}  // namespace KeyBindings

}  // namespace duskhouse
