#pragma once
// An animator controller: parameters, states with clips, and the transitions
// between them, loaded from assets/animators/<name>.json (docs/animation.md).
// Immutable once loaded and shared by every Animator that uses it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Callback.h"

namespace engine {

struct TypeInfo;
struct FieldInfo;

enum class AnimatorParameterType : uint32_t { Int = 0, Bool = 1, Trigger = 2 };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Int;
    int32_t defaultValue = 0;  // bools and triggers: 0 or 1
};

enum class AnimatorConditionMode : uint32_t { Equals, NotEquals, Greater, Less, True, False, TriggerSet };

struct AnimatorCondition {
    int parameter = 0;  // index into parameters
    AnimatorConditionMode mode = AnimatorConditionMode::Equals;
    int32_t value = 0;
};

struct AnimatorTransition {
    int to = 0;  // state index
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;                // normalised time of the source state (1 = one pass of its clip)
    bool canTransitionToSelf = false;  // taken into the state already playing (which restarts it)
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // -1: a state without motion
    float speed = 1;
    // States of one group (a walk seen from different facings) carry the clip's phase
    // over to each other: a transition between them goes on at the same normalised time.
    std::string syncGroup;
    std::vector<AnimatorTransition> transitions;
};

// What a track drives: the target's transform, its active flag, or a reflected field
// of one of its components.
enum class TrackTarget : uint32_t { Position, Scale, Rotation, Active, Field };
enum class TrackValue : uint32_t { Float, Int, Bool, Color, Vector2, Vector3, Asset };

struct TrackKey {
    float time = 0;
    float v[4] = {0, 0, 0, 0};
    std::shared_ptr<void> asset;  // TrackValue::Asset
    std::string assetName;
};

struct AnimationTrack {
    std::string path;  // child path from the animated object; empty: the object itself
    TrackTarget target = TrackTarget::Field;
    const TypeInfo* componentType = nullptr;  // TrackTarget::Field
    const FieldInfo* field = nullptr;
    TrackValue value = TrackValue::Float;
    int channel = -1;            // one channel of a colour or vector (0..3), -1: all of it
    int components = 1;          // number of floats a key holds
    bool stepped = false;        // no interpolation between keys
    std::vector<TrackKey> keys;  // sorted by time
};

struct AnimationEvent {
    float time = 0;
    std::string op;
    CallArg arg;
    CallArgKind argGiven = CallArgKind::None;  // None, Bool, Float (numbers) or String
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // sorted by time
    size_t firstBinding = 0;             // index of its first track among all clips' tracks
};

class AnimatorController {
public:
    static constexpr std::string_view kAssetKind = "animator";

    // Parses controller data; on failure returns null and sets `error` to one line
    // "<origin>: <where>: <what>".
    static std::shared_ptr<AnimatorController> Parse(std::string_view json, const std::string& origin,
                                                     std::string* error);
    // Loads assets/animators/<name>.json (shared while in use). Logs and returns
    // null on failure.
    static std::shared_ptr<AnimatorController> Load(const std::string& name);

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

    std::string name;  // the asset name, or the origin when parsed from text
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;  // checked before the current state's own
    int defaultState = 0;
    size_t trackCount = 0;  // all clips' tracks
};

}  // namespace engine
