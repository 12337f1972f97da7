#pragma once
// Plays an animator controller on its object: parameters by name choose the state,
// the state's clip drives sprites, colours, transforms and active flags of the
// object and its children, and its events call operations on the object's
// components. Advances in Update (scaled time, or unscaled for UI that must play
// while the game is paused).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {

class GameObject;

enum class AnimatorUpdateMode : uint32_t { Normal = 0, UnscaledTime = 1 };

class Animator : public Component {
public:
    Asset<AnimatorController> controller;
    // Playback speed; 0 freezes clip time and events (transitions still switch).
    // Negative values count as 0.
    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // When false, becoming active again restarts the default state with default
    // parameters; when true, it carries on where it left off.
    bool keepStateOnDisable = false;

    // Parameters by name. An unknown name or a parameter of another type logs once
    // and does nothing (reads give 0 / false).
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    // Also reads a trigger (true while set and not yet used by a transition).
    bool GetBool(std::string_view name) const;
    // A trigger stays set until a transition that tests it is taken.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // Jumps to a state and plays it from its start. Unknown names log once.
    void Play(std::string_view state);
    // Plays out at once what the parameters ask for now: takes the transitions due,
    // and those after them that wait for a clip's end, and shows where that ends (the
    // last state at the end of its clip) without firing events. A prop built again in
    // a state it has already reached shows it from its first frame.
    void SkipToEnd();
    // Name of the current state (empty without a controller).
    const std::string& currentStateName() const;
    bool IsInState(std::string_view state) const;
    // Time in the current state in passes of its clip (keeps counting up while
    // a loop repeats).
    float normalizedTime() const;

    // Uses another controller from now on (restarts at its default state).
    void SetController(Asset<AnimatorController> c);
    // Looks up the objects and components the tracks drive again (after children
    // were added or replaced).
    void Rebind();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Binding {
        Ref<GameObject> object;
        Ref<Component> component;
        void* field = nullptr;
        int lastKey = -1;  // stepped tracks write only when the key changes
    };

    bool EnsureInit();
    void Reset();
    void Bind(bool report);
    // Starts `state` at clip time 0, or at `atTime` seconds carried over from a state of
    // its sync group.
    void EnterState(int state, double atTime = -1);
    void EvaluateTransitions();
    bool Passes(const AnimatorTransition& t) const;
    void Sample(bool includeActive);
    void FireEvents(double from, double to, bool inclusiveStart);
    void Fire(const AnimationClip& clip, const AnimationEvent& e);
    int Parameter(std::string_view name, AnimatorParameterType type, bool triggerAsBool) const;

    std::shared_ptr<AnimatorController> ctrl_;
    std::vector<int32_t> values_;
    std::vector<Binding> bindings_;
    int state_ = -1;
    double time_ = 0;  // seconds in the current state, unwrapped
    double sampledClipTime_ = -1;
    bool fresh_ = true;      // events at time_ itself have not fired yet
    bool poseDirty_ = true;  // the pose must be written even if time stands still
    bool bound_ = false;
    bool reported_ = false;  // bound with missing targets reported
    uint32_t epoch_ = 0;     // bumped on every state entry
    bool disabledSinceEnable_ = false;
};

}  // namespace engine
