// Project physics data: assets/project/physics.json.
//
//   {
//     "layers": ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", ...],
//     "ignoreLayerCollisions": [["Player", "Zone"], [8, 9]],
//     "gravity": [0, 0],
//     "queriesHitTriggers": true,
//     "queriesStartInColliders": true,
//     "maxStepsPerFrame": 8
//   }
//
// Every key is optional; by default all layers collide with all.

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld_internal.h"

namespace engine::physics {

namespace {

// Slots not named here keep an empty name, which LayerOf refuses to match. Each mask has all 32
// bits set, so every pair of layers collides until a pair is cleared.
PhysicsSettings Defaults() {
    PhysicsSettings s;
    s.layerNames[0] = "Default";
    s.layerNames[1] = "TransparentFX";
    s.layerNames[2] = "Ignore Raycast";
    s.layerNames[4] = "Water";
    s.layerNames[5] = "UI";
    s.collisionMask.fill(0xFFFFFFFFu);
    s.maxStepsPerFrame = kMaxPhysicsStepsPerFrame;
    return s;
}

// A layer given by name or number; -1 (logged) when it is neither.
int LayerOf(const PhysicsSettings& s, const nlohmann::json& v, const std::string& where) {
    if (v.is_number_integer()) {
        int n = v.get<int>();
        if (n >= 0 && n < 32) return n;
        Log::Error(where + ": layer " + std::to_string(n) + " is outside 0..31");
        return -1;
    }
    if (v.is_string()) {
        const auto name = v.get<std::string>();
        // The lowest number wins when two layers share a name. The empty name is excluded, since
        // it would otherwise match the first unnamed layer.
        for (int i = 0; i < 32; ++i)
            if (!name.empty() && s.layerNames[static_cast<size_t>(i)] == name) return i;
        Log::Error(where + ": unknown layer '" + name + "'");
        return -1;
    }
    Log::Error(where + ": a layer is a name or a number, got " + v.dump());
    return -1;
}

// Starts from the defaults and replaces them key by key, so one bad value is logged and leaves its
// own setting alone while the rest of the file still counts.
PhysicsSettings Load(const std::string& path) {
    PhysicsSettings s = Defaults();
    std::string text, error;
    if (!files::Read(path, text, &error)) {
        Log::Warning("physics settings: " + error + "; every layer collides with every layer");
        return s;
    }
    // The last argument turns exceptions off; a syntax error gives a discarded value, tested
    // below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("physics settings " + path + ": not a JSON object; using defaults");
        return s;
    }
    const std::string where = "physics settings " + path;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const auto& v = it.value();
        if (key == "layers") {
            if (!v.is_array() || v.size() > 32) {
                Log::Error(where + ": 'layers' must be an array of at most 32 names");
                continue;
            }
            // Names are collected in a copy and taken over only when the whole list is good, so a
            // bad entry halfway leaves the former names complete.
            PhysicsSettings named = s;
            // A list replaces the built-in names entirely: ["Default", "Player"] leaves layers 2
            // to 31 unnamed, and "Water" no longer resolves.
            named.layerNames = {};
            bool ok = true;
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_string()) {
                    Log::Error(where + ": layers[" + std::to_string(i) + "] is not a string");
                    ok = false;
                    break;
                }
                named.layerNames[i] = v[i].get<std::string>();
            }
            if (ok) s.layerNames = named.layerNames;
        } else if (key == "ignoreLayerCollisions") {
            // Read after the names, below.
        } else if (key == "gravity") {
            // Whole numbers and fractions both pass is_number(); one bad component rejects the
            // pair, so gravity is never half set.
            if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
                s.gravity = {v[0].get<float>(), v[1].get<float>()};
            else
                Log::Error(where + ": 'gravity' must be [x, y]");
        } else if (key == "queriesHitTriggers" || key == "queriesStartInColliders") {
            if (!v.is_boolean()) {
                Log::Error(where + ": '" + key + "' must be true or false");
                continue;
            }
            (key == "queriesHitTriggers" ? s.queriesHitTriggers : s.queriesStartInColliders) = v.get<bool>();
        } else if (key == "maxStepsPerFrame") {
            // The type test must come first, because get<int>() throws on a value such as a
            // string. 2.5 is refused rather than cut to 2.
            if (v.is_number_integer() && v.get<int>() >= 1 && v.get<int>() <= 64)
                s.maxStepsPerFrame = v.get<int>();
            else
                Log::Error(where + ": 'maxStepsPerFrame' must be an integer from 1 to 64");
        } else {
            Log::Error(where + ": unknown key '" + key + "'");
        }
    }
    // Has to wait for the loop to end: nlohmann's default object iterates in sorted key order, so
    // "ignoreLayerCollisions" comes before "layers" wherever the file puts it, and project names
    // would not be known yet.
    if (auto it = j.find("ignoreLayerCollisions"); it != j.end()) {
        if (!it->is_array()) {
            Log::Error(where + ": 'ignoreLayerCollisions' must be an array of [layer, layer] pairs");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const auto& pair = (*it)[i];
                const std::string at = where + ": ignoreLayerCollisions[" + std::to_string(i) + "]";
                if (!pair.is_array() || pair.size() != 2) {
                    Log::Error(at + " must be [layer, layer]");
                    continue;
                }
                // Both entries are resolved before either is tested, so a pair with two bad layers
                // logs both.
                int a = LayerOf(s, pair[0], at), b = LayerOf(s, pair[1], at);
                if (a < 0 || b < 0) continue;
                // Clears the pair in both rows so the matrix stays symmetric. From the defaults,
                // [8, 9] takes bit 9 out of row 8 (0xFFFFFDFF) and bit 8 out of row 9
                // (0xFFFFFEFF); [8, 8] stops layer 8 from colliding with itself.
                s.collisionMask[static_cast<size_t>(a)] &= ~(1u << b);
                s.collisionMask[static_cast<size_t>(b)] &= ~(1u << a);
            }
        }
    }
    return s;
}

}  // namespace

// Loads each path once and keeps the result, defaults after a failed read included, so later edits
// to the file are not seen by the running process. The returned reference stays valid when other
// paths are added, because std::map does not move its elements.
const PhysicsSettings& ProjectPhysicsSettings() {
    static std::mutex mutex;
    static std::map<std::string, PhysicsSettings> cache;
    const std::string path = files::Find("project/physics.json").value_or("project/physics.json");
    // Held during Load as well, so two threads asking at once do not both read the file, and
    // neither sees the map while it changes.
    std::lock_guard lock(mutex);
    auto it = cache.find(path);
    if (it == cache.end()) it = cache.emplace(path, Load(path)).first;
    return it->second;
}

}  // namespace engine::physics
