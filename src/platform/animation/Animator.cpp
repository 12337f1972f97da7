/*
 * Plays the clips of a state machine and writes their tracks onto this object and its children.
 * Update binds the tracks where needed, takes at most one transition, advances time_, samples the
 * pose and then fires the events passed. Parameters are kept as integers in values_, written by
 * the setters and read by Passes. EnterState raises epoch_, and code that has run hooks or events
 * compares it afterwards to learn whether the state was changed meanwhile.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

// The operation names are also open to animation events: Fire looks an event's name up on the
// components of this object, the animator included. Renaming one here breaks clips that name it.
DH_REGISTER_COMPONENT(Animator, Component) {
    t.Field<&Animator::controller>("controller");
    t.Field<&Animator::speed>("speed");
    t.Field<&Animator::updateMode>("updateMode");
    t.Field<&Animator::keepStateOnDisable>("keepStateOnDisable");
    t.Op<&Animator::SetTrigger>("SetTrigger");
    t.Op<&Animator::ResetTrigger>("ResetTrigger");
    t.Op<&Animator::Play>("Play");
}

namespace {

// A frame longer than this many passes of a looping clip fires each event at most
// this often; only a degenerate, very short clip gets there.
constexpr double kMaxPassesPerFrame = 64;

// currentStateName returns a reference, so its answer for an animator without a state must be an
// object that outlives the call.
const std::string kNoState;

// Index of the key in force at time t (the last key at or before t).
int KeyAt(const AnimationTrack& track, float t) {
    // The keys must be sorted by time. upper_bound finds the first key later than t, and the one
    // before it is in force: with keys at 0, 0.5 and 1, t = 0.5 finds index 2 and returns 1. A t
    // before the first key gives 0.
    const auto& keys = track.keys;
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const TrackKey& k) { return v < k.time; });
    if (it == keys.begin()) return 0;
    return static_cast<int>(it - keys.begin()) - 1;
}

// Interpolated values of a continuous track at time t.
void SampleFloats(const AnimationTrack& track, float t, float out[4]) {
    // The track needs at least one key, since KeyAt falls back to index 0. Before the first key
    // and after the last the value is held, not extrapolated.
    const auto& keys = track.keys;
    const int i = KeyAt(track, t);
    const TrackKey& a = keys[static_cast<size_t>(i)];
    if (track.stepped || static_cast<size_t>(i) + 1 >= keys.size() || t <= a.time) {
        std::copy(a.v, a.v + 4, out);
        return;
    }
    const TrackKey& b = keys[static_cast<size_t>(i) + 1];
    const float span = b.time - a.time;
    // Linear between the two keys: from 10 at 1 s to 20 at 3 s, t = 1.5 gives f = 0.25 and the
    // value 12.5.
    const float f = span > 0 ? (t - a.time) / span : 1.0f;
    for (int c = 0; c < 4; ++c) out[c] = a.v[c] + (b.v[c] - a.v[c]) * f;
}

// A channel of 0 to 2 writes src[0] to that one axis and leaves the others; a negative channel
// writes the first `components` axes, at most three.
void WriteVector(Vector3& v, const AnimationTrack& track, const float* src) {
    float* dst[3] = {&v.x, &v.y, &v.z};
    if (track.channel >= 0) {
        *dst[track.channel] = src[0];
        return;
    }
    for (int c = 0; c < track.components && c < 3; ++c) *dst[c] = src[c];
}

// `field` is untyped, so track.value must match the field's real type or the cast writes the wrong
// memory. Asset fields take their value from the key, the other kinds from v.
void WriteField(void* field, const AnimationTrack& track, const TrackKey& key, const float* v) {
    switch (track.value) {
        case TrackValue::Float:
            *static_cast<float*>(field) = v[0];
            break;
        // Rounded, not cut off: an interpolated 2.9999 becomes 3.
        case TrackValue::Int:
            *static_cast<int32_t*>(field) = static_cast<int32_t>(std::lround(v[0]));
            break;
        case TrackValue::Bool:
            *static_cast<bool*>(field) = v[0] != 0;
            break;
        case TrackValue::Color: {
            auto& c = *static_cast<Color*>(field);
            float* dst[4] = {&c.r, &c.g, &c.b, &c.a};
            if (track.channel >= 0)
                *dst[track.channel] = v[0];
            else
                for (int i = 0; i < 4; ++i) *dst[i] = v[i];
            break;
        }
        case TrackValue::Vector2: {
            auto& f = *static_cast<Vector2*>(field);
            // Goes through a Vector3 so that WriteVector serves both sizes. The current x and y
            // are copied in first, so a track of one axis keeps the other.
            Vector3 tmp(f.x, f.y, 0);
            WriteVector(tmp, track, v);
            f = Vector2(tmp.x, tmp.y);
            break;
        }
        case TrackValue::Vector3:
            WriteVector(*static_cast<Vector3*>(field), track, v);
            break;
        case TrackValue::Asset:
            track.field->type->setAsset(field, key.asset, key.assetName);
            break;
    }
}

// An event without an argument fits any operation, and an operation that takes none accepts
// whatever the event carries.
bool ArgFits(CallArgKind wanted, CallArgKind given) {
    switch (wanted) {
        case CallArgKind::None:
            return true;
        case CallArgKind::Bool:
        case CallArgKind::Int:
        case CallArgKind::Float:
            return given == CallArgKind::None || given == CallArgKind::Bool || given == CallArgKind::Float;
        case CallArgKind::String:
            return given == CallArgKind::None || given == CallArgKind::String;
        case CallArgKind::Object:
            return given == CallArgKind::None;
    }
    return false;
}

}  // namespace

// --- set-up -------------------------------------------------------------------

bool Animator::EnsureInit() {
    // The entry points call this first, so a controller assigned straight to the field is picked
    // up at the next use; an unchanged one costs a pointer comparison.
    if (controller.get() == ctrl_.get()) return ctrl_ != nullptr;
    ctrl_ = controller.shared();
    bound_ = false;
    // The old slots belong to another controller's tracks. Emptied before Reset, they also tell
    // EnterState that there are no last keys to clear yet.
    bindings_.clear();
    if (!ctrl_) {
        values_.clear();
        state_ = -1;
        return false;
    }
    Reset();
    return true;
}

// Needs ctrl_ to be set. Parameters go back to their defaults and the default state starts from 0;
// the bindings stay.
void Animator::Reset() {
    values_.resize(ctrl_->parameters.size());
    for (size_t i = 0; i < values_.size(); ++i) values_[i] = ctrl_->parameters[i].defaultValue;
    EnterState(ctrl_->defaultState);
}

void Animator::SetController(Asset<AnimatorController> c) {
    controller = std::move(c);
    // While inactive it just takes the controller over; binding and first pose then come with
    // OnEnable.
    if (EnsureInit() && isActiveAndEnabled()) {
        Bind(false);
        Sample(false);
        poseDirty_ = true;
    }
}

void Animator::Rebind() {
    // For use after children or components were added or replaced: targets are looked up again,
    // while state and time go on.
    if (EnsureInit()) Bind(true);
}

// Resolves track paths to objects, components and field addresses ahead of time, so that Sample
// need not search by name. A track's slot is its clip's firstBinding plus its index: with
// firstBinding 5, track 2 uses slot 7. With `report` false, missing targets are skipped quietly
// and reported_ stays false, which makes Update bind once more.
void Animator::Bind(bool report) {
    bound_ = true;
    reported_ = report;
    bindings_.resize(ctrl_->trackCount);
    GameObject& self = gameObject();
    for (const AnimationClip& clip : ctrl_->clips) {
        for (size_t i = 0; i < clip.tracks.size(); ++i) {
            const AnimationTrack& track = clip.tracks[i];
            Binding& b = bindings_[clip.firstBinding + i];
            b = Binding{};
            GameObject* target = track.path.empty() ? &self : self.FindChild(track.path);
            if (!target) {
                if (report)
                    Log::Once("animator-bind:" + ctrl_->name + ":" + self.Path() + ":" + track.path,
                              LogLevel::Warning,
                              "animator '" + ctrl_->name + "' on " + self.Path() + ": clip '" + clip.name +
                                  "': no child '" + track.path + "'");
                continue;
            }
            b.object = target;
            if (track.target != TrackTarget::Field) continue;
            for (auto& c : target->components()) {
                // The first live component of this type, or of one derived from it, is taken; a
                // second one on the same object is not driven by this track.
                if (!c->IsAlive() || !c->GetType().IsA(*track.componentType)) continue;
                b.component = c.get();
                b.field = track.field->address(c.get());
                break;
            }
            if (!b.field && report)
                Log::Once(
                    "animator-bind:" + ctrl_->name + ":" + target->Path() + ":" + track.componentType->name,
                    LogLevel::Warning,
                    "animator '" + ctrl_->name + "': clip '" + clip.name + "': " + target->Path() +
                        " has no " + track.componentType->name);
        }
    }
}

void Animator::Awake() {
    EnsureInit();
}

void Animator::OnEnable() {
    if (!EnsureInit()) return;
    // After a disable, parameters and state start over, unless keepStateOnDisable lets them carry
    // on.
    if (disabledSinceEnable_ && !keepStateOnDisable) Reset();
    disabledSinceEnable_ = false;
    // Quietly now: code may still be adding children. The first update binds again
    // and reports what is still missing.
    Bind(false);
    // Show the state's first pose at once, so nothing is drawn with stale art before
    // the first update. Active flags wait for Update: this runs inside activation.
    Sample(false);
    // A kept state may stand at the clip time sampled last; without this flag Sample would then
    // return early and the active flags would not be applied.
    poseDirty_ = true;
}

void Animator::OnDisable() {
    disabledSinceEnable_ = true;
}

// --- parameters ---------------------------------------------------------------

int Animator::Parameter(std::string_view name, AnimatorParameterType type, bool triggerAsBool) const {
    // The const getters come here too and may be the first to need the controller, hence the cast.
    // A result of -1 means no controller, an unknown name or a wrong type; the setters then do
    // nothing and the getters give 0 or false.
    auto* self = const_cast<Animator*>(this);
    if (!self->EnsureInit()) {
        Log::Once("animator-none:" + gameObject().Path(), LogLevel::Warning,
                  "animator on " + gameObject().Path() + " has no controller; parameter '" +
                      std::string(name) + "' ignored");
        return -1;
    }
    const int i = ctrl_->FindParameter(name);
    if (i < 0) {
        Log::Once("animator-param:" + ctrl_->name + ":" + std::string(name), LogLevel::Warning,
                  "animator '" + ctrl_->name + "' has no parameter '" + std::string(name) + "'");
        return -1;
    }
    const auto actual = ctrl_->parameters[static_cast<size_t>(i)].type;
    // SetBool and GetBool may also work on a trigger, but SetTrigger and ResetTrigger refuse a
    // bool.
    if (actual != type && !(triggerAsBool && actual == AnimatorParameterType::Trigger)) {
        Log::Once(
            "animator-type:" + ctrl_->name + ":" + std::string(name), LogLevel::Warning,
            "animator '" + ctrl_->name + "': parameter '" + std::string(name) + "' is not of the type used");
        return -1;
    }
    return i;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Parameter(name, AnimatorParameterType::Int, false); i >= 0)
        values_[static_cast<size_t>(i)] = value;
}
int Animator::GetInteger(std::string_view name) const {
    int i = Parameter(name, AnimatorParameterType::Int, false);
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name, AnimatorParameterType::Bool, true); i >= 0)
        values_[static_cast<size_t>(i)] = value ? 1 : 0;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Parameter(name, AnimatorParameterType::Bool, true);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}
// The trigger stays set across frames until a transition testing it with TriggerSet is taken, or
// until it is cleared by ResetTrigger, SetBool or Reset.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, false); i >= 0)
        values_[static_cast<size_t>(i)] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, false); i >= 0)
        values_[static_cast<size_t>(i)] = 0;
}
// Logs nothing, so it can probe for an optional parameter.
bool Animator::HasParameter(std::string_view name) const {
    return const_cast<Animator*>(this)->EnsureInit() && ctrl_->FindParameter(name) >= 0;
}

// --- states -------------------------------------------------------------------

void Animator::Play(std::string_view state) {
    if (!EnsureInit()) return;
    const int i = ctrl_->FindState(state);
    if (i < 0) {
        Log::Once("animator-state:" + ctrl_->name + ":" + std::string(state), LogLevel::Warning,
                  "animator '" + ctrl_->name + "' has no state '" + std::string(state) + "'");
        return;
    }
    // No condition or exit time is asked, and a state already playing starts again from 0.
    EnterState(i);
}

// Jumps to where the state machine comes to rest: a one-shot clip is put at its end so that exit
// times pass, and the transitions that follow are taken in turn. A looping clip keeps its time.
// Events skipped on the way do not fire.
void Animator::SkipToEnd() {
    if (!EnsureInit() || state_ < 0) return;
    if (!bound_ || !reported_) Bind(true);
    // Bounded: a cycle of exit-time transitions never ends on its own.
    for (int step = 0; step < 16; ++step) {
        const int clip = ctrl_->states[static_cast<size_t>(state_)].clip;
        if (clip >= 0 && !ctrl_->clips[static_cast<size_t>(clip)].loop)
            time_ = std::max(time_, static_cast<double>(ctrl_->clips[static_cast<size_t>(clip)].length));
        fresh_ = false;  // a state without a clip has done its pass
        const uint32_t epoch = epoch_;
        EvaluateTransitions();
        // An unchanged epoch_ means no transition was taken. Comparing state_ instead would miss a
        // transition from a state to itself.
        if (epoch == epoch_) break;
    }
    // The last step may have entered a state; cleared again, so the next Update does not fire
    // events at that clip's very start.
    fresh_ = false;
    poseDirty_ = true;
    Sample(true);
}

const std::string& Animator::currentStateName() const {
    if (!const_cast<Animator*>(this)->EnsureInit() || state_ < 0) return kNoState;
    return ctrl_->states[static_cast<size_t>(state_)].name;
}

bool Animator::IsInState(std::string_view state) const {
    return currentStateName() == state;
}

float Animator::normalizedTime() const {
    if (!ctrl_ || state_ < 0) return 0;
    const int clip = ctrl_->states[static_cast<size_t>(state_)].clip;
    const float length = clip >= 0 ? ctrl_->clips[static_cast<size_t>(clip)].length : 0.0f;
    // A state without length has done its one pass once it has been played a frame.
    if (length <= 0) return fresh_ ? 0.0f : 1.0f;
    // Counts passes and so goes above 1: 5 s into a 2 s loop is 2.5. A one-shot clip held at its
    // end goes on growing too.
    return static_cast<float>(time_ / length);
}

// A negative atTime starts the state from 0; any other value carries a phase over. `state` must be
// a valid index. Setting sampledClipTime_ to -1 matches no clip time, so the new pose gets
// written.
void Animator::EnterState(int state, double atTime) {
    state_ = state;
    time_ = atTime > 0 ? atTime : 0;
    sampledClipTime_ = -1;
    // A carried-over phase has fired its events up to here already.
    fresh_ = atTime < 0;
    poseDirty_ = true;
    epoch_++;
    const int clip = ctrl_->states[static_cast<size_t>(state)].clip;
    if (clip < 0 || bindings_.empty()) return;
    const AnimationClip& c = ctrl_->clips[static_cast<size_t>(clip)];
    // Forgets the stepped tracks' last keys, so the first key is written even if the same index
    // was in force when this clip last played.
    for (size_t i = 0; i < c.tracks.size(); ++i) bindings_[c.firstBinding + i].lastKey = -1;
}

// The conditions must hold together; with none, the exit time alone decides. That time is compared
// with the running total: 0.75 on a 2 s clip passes from 1.5 s on and stays passed in later
// rounds.
bool Animator::Passes(const AnimatorTransition& t) const {
    if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
    for (const AnimatorCondition& c : t.conditions) {
        const int32_t v = values_[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::Equals:
                ok = v == c.value;
                break;
            case AnimatorConditionMode::NotEquals:
                ok = v != c.value;
                break;
            case AnimatorConditionMode::Greater:
                ok = v > c.value;
                break;
            case AnimatorConditionMode::Less:
                ok = v < c.value;
                break;
            case AnimatorConditionMode::True:
            case AnimatorConditionMode::TriggerSet:
                ok = v != 0;
                break;
            case AnimatorConditionMode::False:
                ok = v == 0;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes at most one transition per call. The anyState list goes before the state's own, and the
// first that passes wins, so the order in a list is its priority.
void Animator::EvaluateTransitions() {
    const AnimatorTransition* taken = nullptr;
    // A transition into the state already playing would restart it; only one that
    // asks for it is taken.
    auto consider = [&](const std::vector<AnimatorTransition>& list) {
        for (const AnimatorTransition& t : list) {
            if (t.to == state_ && !t.canTransitionToSelf) continue;
            if (Passes(t)) {
                taken = &t;
                return;
            }
        }
    };
    consider(ctrl_->anyState);
    if (!taken) consider(ctrl_->states[static_cast<size_t>(state_)].transitions);
    if (!taken) return;
    // The triggers it tested are used up.
    for (const AnimatorCondition& c : taken->conditions)
        if (c.mode == AnimatorConditionMode::TriggerSet) values_[static_cast<size_t>(c.parameter)] = 0;
    const AnimatorState& from = ctrl_->states[static_cast<size_t>(state_)];
    const AnimatorState& to = ctrl_->states[static_cast<size_t>(taken->to)];
    if (taken->to != state_ && !from.syncGroup.empty() && from.syncGroup == to.syncGroup) {
        // Same motion, another facing: go on at the same point of the cycle.
        double phase = normalizedTime();
        // Whole passes are dropped: 5 s into a 2 s loop is 2.5, so phase 0.5, and a 3 s target
        // clip goes on at 1.5 s. A one-shot clip keeps a value above 1, so a one-shot target is
        // entered at its end as well.
        if (from.clip >= 0 && ctrl_->clips[static_cast<size_t>(from.clip)].loop) phase -= std::floor(phase);
        const float length = to.clip >= 0 ? ctrl_->clips[static_cast<size_t>(to.clip)].length : 0.0f;
        EnterState(taken->to, phase * length);
        return;
    }
    EnterState(taken->to);
}

// --- playback -----------------------------------------------------------------

void Animator::Update() {
    if (!EnsureInit() || state_ < 0) return;
    if (!bound_ || !reported_) Bind(true);
    // Before the time moves, so parameters set since the last frame already change the pose of
    // this one.
    EvaluateTransitions();
    const AnimatorState& st = ctrl_->states[static_cast<size_t>(state_)];
    const float base =
        updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // A negative speed counts as 0, so clips do not run backwards. At 0 the time stands still, but
    // transitions are still taken.
    const float dt = base * std::max(speed, 0.0f) * std::max(st.speed, 0.0f);
    const double from = time_;
    if (dt > 0) time_ += dt;
    if (st.clip < 0) {
        // With no length to measure, this is what moves normalizedTime from 0 to 1, so an exit
        // time can pass at the next Update.
        if (dt > 0) fresh_ = false;
        return;
    }
    const uint32_t epoch = epoch_;
    Sample(true);
    if (epoch != epoch_ || !isActiveAndEnabled()) return;  // an active track's hooks took over
    poseDirty_ = false;
    if (dt > 0) {
        // The first advance of a state includes its starting point, so an event at 0 fires; later
        // frames leave out their start, which the frame before covered. While dt is 0, fresh_
        // stays set and that event waits.
        const bool inclusive = fresh_;
        fresh_ = false;
        FireEvents(from, time_, inclusive);
    }
}

// Writes the pose at time_ without moving the time. Callers that pass false leave the tracks that
// switch objects on and off to the next Update.
void Animator::Sample(bool includeActive) {
    if (state_ < 0) return;
    const int clipIndex = ctrl_->states[static_cast<size_t>(state_)].clip;
    if (clipIndex < 0 || !bound_) return;
    const AnimationClip& clip = ctrl_->clips[static_cast<size_t>(clipIndex)];
    // time_ is not wrapped as it grows; it is folded into the clip here. At 5 s a 2 s loop is
    // sampled at 1 s, a 2 s one-shot clip at 2 s.
    double ct = time_;
    if (clip.loop && clip.length > 0)
        ct = std::fmod(time_, static_cast<double>(clip.length));
    else
        ct = std::min(ct, static_cast<double>(clip.length));
    if (ct == sampledClipTime_ && !poseDirty_) return;  // held at the end, or frozen
    // A pass that left out the active tracks is not recorded, so it cannot make a later full pass
    // at the same time look done.
    if (includeActive) sampledClipTime_ = ct;
    const float t = static_cast<float>(ct);
    float v[4];
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        Binding& b = bindings_[clip.firstBinding + i];
        GameObject* obj = b.object.Get();
        if (!obj) continue;
        if (track.target == TrackTarget::Active && !includeActive) continue;
        // Stepped tracks write when their key changes; a value other code sets in between stays
        // until the next key.
        if (track.stepped) {
            const int k = KeyAt(track, t);
            if (k == b.lastKey) continue;
            b.lastKey = k;
        }
        const TrackKey& key = track.keys[static_cast<size_t>(track.stepped ? b.lastKey : 0)];
        SampleFloats(track, t, v);
        Transform& tr = obj->transform();
        switch (track.target) {
            case TrackTarget::Position: {
                // Read, changed and written back, so a track of one axis keeps what other tracks
                // or code gave the rest.
                Vector3 p = tr.localPosition();
                WriteVector(p, track, v);
                tr.SetLocalPosition(p);
                break;
            }
            case TrackTarget::Scale: {
                Vector3 s = tr.localScale();
                WriteVector(s, track, v);
                tr.SetLocalScale(s);
                break;
            }
            case TrackTarget::Rotation:
                tr.SetLocalRotation(v[0]);
                break;
            case TrackTarget::Active: {
                const uint32_t epoch = epoch_;
                obj->SetActive(v[0] != 0);
                // Deactivating ourselves (or being switched by a hook) ends this pass.
                if (epoch != epoch_ || !isActiveAndEnabled()) return;
                break;
            }
            case TrackTarget::Field:
                // b.field is a raw address inside the component, so it is used only while the
                // component reference still resolves.
                if (b.component.Get()) WriteField(b.field, track, key, v);
                break;
        }
    }
}

// Fires the events later than `from` and up to `to`, so one exactly on the border of two frames
// fires in one of them, not both. inclusiveStart adds those at `from` itself.
void Animator::FireEvents(double from, double to, bool inclusiveStart) {
    const AnimationClip& clip =
        ctrl_->clips[static_cast<size_t>(ctrl_->states[static_cast<size_t>(state_)].clip)];
    if (clip.events.empty()) return;
    const uint32_t epoch = epoch_;
    const std::shared_ptr<AnimatorController> keep = ctrl_;  // an event may swap the controller
    auto due = [&](double at) { return (at > from || (inclusiveStart && at >= from)) && at <= to; };
    auto fire = [&](const AnimationEvent& e) {
        Fire(clip, e);
        // False ends the round: the event switched state, controller or active flag. Dropping the
        // controller does not raise epoch_, so ctrl_ is compared as well.
        return epoch == epoch_ && ctrl_ == keep && isActiveAndEnabled();
    };
    const double length = clip.length;
    if (!clip.loop || length <= 0) {
        // Both ends are held at the clip's length; once `from` is there, nothing fires again
        // although time_ goes on growing.
        from = std::min(from, length);
        to = std::min(to, length);
        if (to <= from && !inclusiveStart) return;
        for (const AnimationEvent& e : clip.events)
            if (due(e.time) && !fire(e)) return;
        return;
    }
    // Each pass of the loop fires every event once, however many passes this frame covers.
    double firstPass = std::floor(from / length);
    const double lastPass = std::floor(to / length);
    if (lastPass - firstPass > kMaxPassesPerFrame) firstPass = lastPass - kMaxPassesPerFrame;
    // With length 2, from 1.5 and to 4.2 the passes are 0 to 2: an event at 0.5 falls on 0.5, 2.5
    // and 4.5, and just 2.5 is due.
    for (double pass = firstPass; pass <= lastPass; pass += 1) {
        for (const AnimationEvent& e : clip.events) {
            const double at = pass * length + e.time;
            if (due(at) && !fire(e)) return;
        }
    }
}

// Calls the operation on each live component of this object that has it, not just the first;
// children are not asked.
void Animator::Fire(const AnimationClip& clip, const AnimationEvent& e) {
    GameObject& self = gameObject();
    bool received = false;
    // By index: an operation may add components.
    for (size_t i = 0; i < self.components().size(); ++i) {
        Component* c = self.components()[i].get();
        if (!c->IsAlive()) continue;
        const OpInfo* op = c->GetType().FindOp(e.op);
        if (!op) continue;
        // Set before the argument is checked, so a receiver that cannot take the argument is not
        // also reported as missing.
        received = true;
        if (!ArgFits(op->arg, e.argGiven)) {
            Log::Once("animator-arg:" + ctrl_->name + ":" + clip.name + ":" + e.op, LogLevel::Warning,
                      "animator '" + ctrl_->name + "': clip '" + clip.name + "': event '" + e.op +
                          "' has an argument " + c->GetType().name + "." + e.op + " cannot take");
            continue;
        }
        op->invoke(c, e.arg);
    }
    if (!received)
        Log::Once("animator-event:" + ctrl_->name + ":" + clip.name + ":" + e.op + ":" + self.Path(),
                  LogLevel::Warning,
                  "animator '" + ctrl_->name + "': clip '" + clip.name + "': event '" + e.op +
                      "' has no receiver on " + self.Path());
}

}  // namespace engine
