/*
 * Runs timed animations whose effect is a pair of driver callbacks: one captures the start value,
 * the other applies a given progress. The manager's factory methods all build such a driver and
 * register it through Custom(). Each manager Step() advances the tweens by the frame's time, and a
 * tween captures its start on its first advance after the delay, then applies eased progress until
 * its loops run out. Killing only marks a tween; Step() drops marked ones after its pass. Tweens
 * created during that pass wait in a second list, so callbacks may freely add and kill.
 */
#include "platform/core/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace engine {

namespace {
// Four parabolas, each touching 1 where it meets the next. As d1 squared equals n1, the first
// gives n1 * (1 / d1)^2 = 1 at t = 1 / d1. The second is lowest at 1.5 / d1 with 0.75 and is back
// at 1 at 2 / d1.
float BounceOut(float t) {
    const float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
    // Only the input is clamped. The Back eases leave 0..1 on purpose: InBack at 0.5 gives about
    // -0.088, so setters must accept values beyond both ends.
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InExpo:
            // The formula alone gives 2^-10, about 0.001, at t = 0. The exact end tests in the
            // Expo cases make the animation begin and finish precisely on its end values.
            return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InBounce:
            // The In form is the Out form mirrored in time and value; InOut joins a half-size copy
            // of each at 0.5.
            return 1 - BounceOut(1 - t);
        case Ease::OutBounce:
            return BounceOut(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
    }
    // Reached only for a value outside the handled cases, which then behaves as linear.
    return t;
}

// --- Tween ----------------------------------------------------------------------

Tween::Tween(const void* key, Ref<Object> owner, float duration, Driver driver)
    : key_(key),
      owner_(owner),
      hasOwner_(static_cast<bool>(owner)),
      duration_(std::max(0.0f, duration)),
      driver_(std::move(driver)) {}

Tween& Tween::SetEase(Ease e) {
    ease_ = e;
    return *this;
}
Tween& Tween::SetDelay(float s) {
    // Restarts the wait as well, so a call on a running tween holds it for s seconds. Its captured
    // start and elapsed time are kept.
    delay_ = delayLeft_ = std::max(0.0f, s);
    return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
    unscaled_ = unscaled;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Zero counts as one loop. A negative count never meets the loops_ > 0 test in Step(), so the
    // tween repeats until it is killed.
    loops_ = loops == 0 ? 1 : loops;
    loopType_ = type;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    onUpdate_ = std::move(fn);
    return *this;
}
Tween& Tween::Pause() {
    paused_ = true;
    return *this;
}
Tween& Tween::Play() {
    paused_ = false;
    return *this;
}

// Without complete, the target stays where the last step left it and OnComplete is not called.
// With it, the final value is applied first, then OnComplete runs. A second call does nothing.
void Tween::Kill(bool complete) {
    if (killed_) return;
    if (complete) {
        // A tween killed during its delay has no start value yet, and the apply callback computes
        // from it, so it is captured now.
        if (!started_) {
            started_ = true;
            if (driver_.captureStart) driver_.captureStart();
        }
        // An even number of yoyo loops finishes where it began: two loops go out and back, so
        // progress 0 is applied. Endless loops have no last one and take the forward end.
        bool backwards = loopType_ == LoopType::Yoyo && loops_ > 0 && (loops_ % 2 == 0);
        float endT = backwards ? 0.0f : 1.0f;
        if (driver_.apply) driver_.apply(Evaluate(ease_, endT), endT);
        Finish(true);
    } else {
        killed_ = true;
    }
}

void Tween::Finish(bool callComplete) {
    // Set before the callback runs, so a Kill() from inside it returns at once and completion
    // cannot run twice.
    killed_ = true;
    if (callComplete && onComplete_) {
        // Moved to a local so the function and what it captured are released once the call
        // returns.
        auto fn = std::move(onComplete_);
        fn();
    }
}

// Returns whether the tween is still running.
bool Tween::Step(float scaledDt, float unscaledDt) {
    if (killed_) return false;
    // hasOwner_ tells a tween created without an owner, which runs on, from one whose owner is
    // gone. This comes before any driver call because the transform drivers hold raw pointers, and
    // before the pause test so that paused tweens end too.
    if (hasOwner_ && !owner_.Get()) {
        killed_ = true;
        return false;
    }
    if (paused_) return true;
    float dt = unscaled_ ? unscaledDt : scaledDt;
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return true;
        // Time beyond the delay counts towards the animation: with 0.1 s left and a 0.25 s frame,
        // 0.15 s is carried over.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    // Capturing after the delay makes the tween start from the value at that moment, not from the
    // one at creation.
    if (!started_) {
        started_ = true;
        if (driver_.captureStart) driver_.captureStart();
    }
    elapsed_ += dt;
    // One long frame can finish several loops. With duration 0.5, three loops and 1.2 s elapsed,
    // two passes apply progress 1 and leave 0.7 and then 0.2 s; the third applies 0.4 and returns.
    // A tween of zero duration does a single loop per step, as an endless one would otherwise
    // never leave this loop.
    for (;;) {
        bool loopDone = duration_ <= 0 || elapsed_ >= duration_;
        // Zero duration goes straight to the end and avoids dividing by zero.
        float raw = duration_ <= 0 ? 1.0f : std::min(elapsed_ / duration_, 1.0f);
        bool reverse = loopType_ == LoopType::Yoyo && (loopsDone_ % 2 == 1);
        float t = reverse ? 1.0f - raw : raw;
        if (driver_.apply) driver_.apply(Evaluate(ease_, t), t);
        if (onUpdate_) onUpdate_();
        if (killed_) return false;  // killed from a callback
        if (!loopDone) return true;
        loopsDone_++;
        if (loops_ > 0 && loopsDone_ >= loops_) {
            Finish(true);
            return false;
        }
        // Next loop: restart loops begin again from the captured start, yoyo loops
        // run backwards; the rest of this frame's time goes into it.
        if (duration_ <= 0) return true;
        elapsed_ -= duration_;
    }
}

// --- manager ---------------------------------------------------------------------

TweenPtr TweenManager::Custom(Object* owner, const void* key, float duration, Tween::Driver driver) {
    // During a step the new tween goes to added_, so tweens_ does not change under the running
    // pass. It first advances in the next Step().
    auto t = std::make_shared<Tween>(key, Ref<Object>(owner), duration, std::move(driver));
    (stepping_ ? added_ : tweens_).push_back(t);
    return t;
}

TweenPtr TweenManager::To(Object* owner, const void* key, std::function<float()> getter,
                          std::function<void(float)> setter, float end, float duration) {
    // The two callbacks are separate function objects; sharing the start on the heap lets the
    // second read what the first stored.
    auto start = std::make_shared<float>(0.0f);
    return Custom(owner, key, duration,
                  {[start, getter] { *start = getter(); },
                   [start, setter, end](float e, float) { setter(*start + (end - *start) * e); }});
}

TweenPtr TweenManager::To(Object* owner, const void* key, std::function<Vector3()> getter,
                          std::function<void(Vector3)> setter, Vector3 end, float duration) {
    auto start = std::make_shared<Vector3>();
    return Custom(owner, key, duration,
                  {[start, getter] { *start = getter(); },
                   [start, setter, end](float e, float) { setter(*start + (end - *start) * e); }});
}

TweenPtr TweenManager::To(Object* owner, const void* key, std::function<Color()> getter,
                          std::function<void(Color)> setter, Color end, float duration) {
    auto start = std::make_shared<Color>();
    return Custom(owner, key, duration,
                  {[start, getter] { *start = getter(); },
                   [start, setter, end](float e, float) {
                       // Channels, alpha included, are blended separately and not clamped here, so
                       // an overshooting ease can pass the end colour.
                       Color s = *start;
                       setter({s.r + (end.r - s.r) * e, s.g + (end.g - s.g) * e, s.b + (end.b - s.b) * e,
                               s.a + (end.a - s.a) * e});
                   }});
}

// The world position is converted through the current parent on each step, so the end point stays
// fixed in the world even if the parent moves. The key is the transform's address, shared by the
// tweens made for it here: Kill() with that address ends its moves, scales, rotations, punches and
// paths together.
TweenPtr TweenManager::Move(Transform& t, Vector3 end, float duration) {
    Transform* tr = &t;
    return To(
        &t.gameObject(), tr, [tr] { return tr->position(); }, [tr](Vector3 v) { tr->SetPosition(v); }, end,
        duration);
}

// Works in the parent's space, so the object keeps riding along with a moving parent.
TweenPtr TweenManager::LocalMove(Transform& t, Vector3 end, float duration) {
    Transform* tr = &t;
    return To(
        &t.gameObject(), tr, [tr] { return tr->localPosition(); },
        [tr](Vector3 v) { tr->SetLocalPosition(v); }, end, duration);
}

TweenPtr TweenManager::Scale(Transform& t, Vector3 end, float duration) {
    Transform* tr = &t;
    return To(
        &t.gameObject(), tr, [tr] { return tr->localScale(); }, [tr](Vector3 v) { tr->SetLocalScale(v); },
        end, duration);
}

// Blends the plain angle and does not look for the shorter way: from 350 to 10 it turns back
// through 340 degrees.
TweenPtr TweenManager::Rotate(Transform& t, float endDegrees, float duration) {
    Transform* tr = &t;
    return To(
        &t.gameObject(), tr, [tr] { return tr->localRotation(); }, [tr](float v) { tr->SetLocalRotation(v); },
        endDegrees, duration);
}

namespace {
// Offsets of an elastic punch: a first swing to +punch, then swings that alternate
// sides, shrinking linearly, the back swings scaled by elasticity, ending at zero.
// Segment lengths grow with their index (the early swings are quicker).
struct PunchShape {
    std::vector<float> offsets;  // in units of the punch
    std::vector<float> ends;     // cumulative end time of each segment, 0..1
};
PunchShape MakePunch(float duration, int vibrato, float elasticity) {
    // At least two segments are needed, one to swing out and one to return to zero.
    int n = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    PunchShape s;
    float decay = 1.0f / static_cast<float>(n);
    float magnitude = 1.0f;
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    float total = 0;
    std::vector<float> lengths;
    // With duration 0.5, vibrato 10 and elasticity 1 there are five segments. Their offsets are 1,
    // -0.8, 0.6, -0.4 and 0, and their lengths 0.2 to 1 add up to 3, giving end times of about
    // 0.067, 0.2, 0.4, 0.667 and 1.
    for (int i = 0; i < n; ++i) {
        float len = static_cast<float>(i + 1) / static_cast<float>(n);
        lengths.push_back(len);
        total += len;
        if (i == n - 1) {
            s.offsets.push_back(0);
        } else if (i % 2 == 0) {
            s.offsets.push_back(magnitude);
        } else {
            s.offsets.push_back(-magnitude * elasticity);
        }
        magnitude -= decay;
    }
    float acc = 0;
    for (float len : lengths) {
        acc += len / total;
        s.ends.push_back(acc);
    }
    // Rounding can leave the sum slightly off 1; pinning it makes progress 1 fall exactly on the
    // closing zero offset.
    s.ends.back() = 1.0f;
    return s;
}
// Finds the segment holding t and eases from the previous offset to its own, slowing into each
// turning point. In the five-segment example, t = 0.3 is halfway from -0.8 to 0.6; OutQuad gives
// 0.75, so the result is 0.25.
float PunchAt(const PunchShape& s, float t) {
    float prevEnd = 0, prevOff = 0;
    for (size_t i = 0; i < s.ends.size(); ++i) {
        if (t <= s.ends[i]) {
            float span = s.ends[i] - prevEnd;
            float local = span > 0 ? (t - prevEnd) / span : 1;
            float e = Evaluate(Ease::OutQuad, local);
            return prevOff + (s.offsets[i] - prevOff) * e;
        }
        prevEnd = s.ends[i];
        prevOff = s.offsets[i];
    }
    return 0;
}
}  // namespace

// The swing is driven by raw progress, so setting another ease on the returned tween does not
// alter it. Completing it through Kill() applies the zero offset and restores the captured scale,
// while a plain kill leaves it mid-swing.
TweenPtr TweenManager::PunchScale(Transform& t, Vector3 punch, float duration, int vibrato,
                                  float elasticity) {
    Transform* tr = &t;
    auto start = std::make_shared<Vector3>();
    auto shape = std::make_shared<PunchShape>(MakePunch(duration, vibrato, elasticity));
    auto tw = Custom(&t.gameObject(), tr, duration,
                     {[start, tr] { *start = tr->localScale(); },
                      [start, tr, shape, punch](float, float raw) {
                          tr->SetLocalScale(*start + punch * PunchAt(*shape, raw));
                      }});
    tw->SetEase(Ease::Linear);
    return tw;
}

// Same scheme as PunchScale(), on the local angle: the first swing adds the full punchDegrees.
TweenPtr TweenManager::PunchRotation(Transform& t, float punchDegrees, float duration, int vibrato,
                                     float elasticity) {
    Transform* tr = &t;
    auto start = std::make_shared<float>();
    auto shape = std::make_shared<PunchShape>(MakePunch(duration, vibrato, elasticity));
    auto tw = Custom(&t.gameObject(), tr, duration,
                     {[start, tr] { *start = tr->localRotation(); },
                      [start, tr, shape, punchDegrees](float, float raw) {
                          tr->SetLocalRotation(*start + punchDegrees * PunchAt(*shape, raw));
                      }});
    tw->SetEase(Ease::Linear);
    return tw;
}

TweenPtr TweenManager::Path(Transform& t, std::vector<Vector3> waypoints, float duration, PathType type) {
    Transform* tr = &t;
    auto pts = std::make_shared<std::vector<Vector3>>();
    auto lengths = std::make_shared<std::vector<float>>();
    auto wps = std::make_shared<std::vector<Vector3>>(std::move(waypoints));
    auto tw = Custom(&t.gameObject(), tr, duration,
                     {[tr, pts, lengths, wps] {
                          // The route is built when the tween starts, so its first point is the
                          // object's position after any delay. lengths holds the running distance
                          // at the end of each segment.
                          pts->clear();
                          pts->push_back(tr->position());
                          for (auto& w : *wps) pts->push_back(w);
                          lengths->clear();
                          float total = 0;
                          for (size_t i = 1; i < pts->size(); ++i) {
                              total += Vector3::Distance((*pts)[i - 1], (*pts)[i]);
                              lengths->push_back(total);
                          }
                      },
                      [tr, pts, lengths, type](float e, float) {
                          // With no waypoints there is only the start point and lengths is empty,
                          // so back() must not be reached.
                          if (pts->size() < 2) return;
                          float total = lengths->back();
                          // Progress is measured in distance, so long segments take proportionally
                          // longer. For points at 0, 1 and 4 on a line, lengths is 1, 4; halfway
                          // gives d = 2, which is segment 1 at u = 1/3.
                          float d = e * total;
                          size_t seg = 0;
                          while (seg + 1 < lengths->size() && (*lengths)[seg] < d) seg++;
                          float segStart = seg == 0 ? 0 : (*lengths)[seg - 1];
                          float segLen = (*lengths)[seg] - segStart;
                          // Two equal points make a segment of no length; it counts as finished
                          // instead of dividing by zero.
                          float u = segLen > 0 ? (d - segStart) / segLen : 1;
                          const auto& p = *pts;
                          Vector3 p1 = p[seg], p2 = p[seg + 1];
                          if (type == PathType::CatmullRom) {
                              // The curve needs a neighbour on both sides; at either end of the
                              // route the end point stands in for it. The curve passes through p1
                              // at u = 0 and p2 at u = 1. Distances are those of the straight
                              // segments, so speed along the curve is only roughly even.
                              Vector3 p0 = seg == 0 ? p1 : p[seg - 1];
                              Vector3 p3 = seg + 2 < p.size() ? p[seg + 2] : p2;
                              float u2 = u * u, u3 = u2 * u;
                              Vector3 v = (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 +
                                           (p1 * 3 - p0 - p2 * 3 + p3) * u3) *
                                          0.5f;
                              tr->SetPosition(v);
                          } else {
                              tr->SetPosition(Vector3::Lerp(p1, p2, u));
                          }
                      }});
    tw->SetEase(Ease::Linear);
    return tw;
}

int TweenManager::Kill(const void* key, bool complete) {
    int n = 0;
    auto killIn = [&](std::vector<TweenPtr>& list) {
        // Completion callbacks can add tweens and so reallocate the list; the copy keeps the
        // iteration valid and the tweens alive.
        auto copy = list;
        for (auto& t : copy)
            if (t->IsActive() && t->key() == key) {
                t->Kill(complete);
                n++;
            }
    };
    killIn(tweens_);
    killIn(added_);
    return n;
}

int TweenManager::KillAll(bool complete) {
    int n = 0;
    // One snapshot of both lists, taken before any callback runs, so tweens that callbacks create
    // are left running. Activity is tested again for each tween because an earlier callback may
    // have killed it.
    auto copy = tweens_;
    copy.insert(copy.end(), added_.begin(), added_.end());
    for (auto& t : copy)
        if (t->IsActive()) {
            t->Kill(complete);
            n++;
        }
    return n;
}

// Killed tweens stay in the lists until the next Step(), so the list sizes would count too many.
int TweenManager::ActiveCount() const {
    int n = 0;
    for (auto& t : tweens_) n += t->IsActive();
    for (auto& t : added_) n += t->IsActive();
    return n;
}

bool TweenManager::IsTweening(const void* key) const {
    for (auto& t : tweens_)
        if (t->IsActive() && t->key() == key) return true;
    // Tweens created earlier in the current step are found here, before they join the main list.
    for (auto& t : added_)
        if (t->IsActive() && t->key() == key) return true;
    return false;
}

void TweenManager::Step(float scaledDt, float unscaledDt) {
    stepping_ = true;
    // Neither additions nor kills change tweens_ during the pass, so this count and the indices
    // hold throughout.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // Hold a reference: a completion callback may kill or add tweens.
        TweenPtr t = tweens_[i];
        try {
            t->Step(scaledDt, unscaledDt);
        } catch (const std::exception& e) {
            // A failing callback ends its own tween only.
            t->Kill(false);
            Log::Once("tween-failed", LogLevel::Error, std::string("A tween's callback failed: ") + e.what());
        }
    }
    stepping_ = false;
    // Erasing is left until the pass is over, as doing it inside would shift the tweens still to
    // be stepped.
    std::erase_if(tweens_, [](const TweenPtr& t) { return !t->IsActive(); });
    // A tween both created and killed during the pass is dropped here without ever joining.
    for (auto& t : added_)
        if (t->IsActive()) tweens_.push_back(t);
    added_.clear();
}

}  // namespace engine
