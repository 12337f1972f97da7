#pragma once
// Tweens: a value driven from its current value to an end value over a duration
// with an easing. The start value is read when the tween starts (after its delay).
// Default easing: OutQuad. Default time: scaled (SetUpdate(true) for unscaled).
// Tweens run in the frame's tween stage; a tween whose owner object was destroyed
// is killed without completing.
//
//   world.tweens().To(img, img, [&]{ return a; }, [&](float v){ a = v; }, 0.f, 1.f)
//        ->SetEase(Ease::InQuart).OnComplete([]{ ... });

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class Transform;

enum class Ease : uint32_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Eased progress for t in [0, 1].
float Evaluate(Ease ease, float t);

enum class LoopType : uint32_t { Restart, Yoyo };
enum class PathType : uint32_t { Linear, CatmullRom };

class Tween {
public:
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // true: runs on unscaled time (ignores the time scale).
    Tween& SetUpdate(bool unscaledTime);
    // -1 loops forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    // Paused tweens keep their place; a tween made paused starts on Play().
    Tween& Pause();
    Tween& Play();
    // Stops the tween; with complete it first jumps to the end and calls OnComplete.
    void Kill(bool complete = false);
    // Jumps to the end and completes.
    void Complete() { Kill(true); }
    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return !killed_ && !paused_; }
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }
    const void* key() const { return key_; }

    // Internal.
    struct Driver {
        std::function<void()> captureStart;
        std::function<void(float eased, float raw)> apply;
    };
    Tween(const void* key, Ref<Object> owner, float duration, Driver driver);
    // Advances; returns false once finished or killed.
    bool Step(float scaledDt, float unscaledDt);

private:
    void Finish(bool callComplete);
    const void* key_;
    Ref<Object> owner_;
    bool hasOwner_;
    float duration_;
    Driver driver_;
    Ease ease_ = Ease::OutQuad;
    float delay_ = 0;
    float elapsed_ = 0;  // within the current loop
    float delayLeft_ = 0;
    bool unscaled_ = false;
    int loops_ = 1;
    int loopsDone_ = 0;
    LoopType loopType_ = LoopType::Restart;
    bool started_ = false;
    bool paused_ = false;
    bool killed_ = false;
    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
};

using TweenPtr = std::shared_ptr<Tween>;

class TweenManager {
public:
    // `owner` (may be null) ends the tween when destroyed; `key` is what Kill(key) matches.
    TweenPtr To(Object* owner, const void* key, std::function<float()> getter,
                std::function<void(float)> setter, float end, float duration);
    TweenPtr To(Object* owner, const void* key, std::function<Vector3()> getter,
                std::function<void(Vector3)> setter, Vector3 end, float duration);
    TweenPtr To(Object* owner, const void* key, std::function<Color()> getter,
                std::function<void(Color)> setter, Color end, float duration);
    // Calls fn(eased progress) each step; for custom drivers.
    TweenPtr Custom(Object* owner, const void* key, float duration, Tween::Driver driver);

    // Transform shortcuts (key: the transform).
    TweenPtr Move(Transform& t, Vector3 end, float duration);
    TweenPtr LocalMove(Transform& t, Vector3 end, float duration);
    TweenPtr Scale(Transform& t, Vector3 end, float duration);
    TweenPtr Rotate(Transform& t, float endDegrees, float duration);
    // Punches the local scale toward start + punch and back, like an elastic:
    // `vibrato` oscillations per second of duration, `elasticity` 0..1 how far it
    // swings back past the start.
    TweenPtr PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
    TweenPtr PunchRotation(Transform& t, float punchDegrees, float duration, int vibrato = 10,
                           float elasticity = 1);
    // Moves through waypoints (world positions), the whole path in `duration`.
    TweenPtr Path(Transform& t, std::vector<Vector3> waypoints, float duration,
                  PathType type = PathType::Linear);

    // Kills every tween with this key; returns how many.
    int Kill(const void* key, bool complete = false);
    int KillAll(bool complete = false);
    int ActiveCount() const;
    bool IsTweening(const void* key) const;

    // The frame's tween stage.
    void Step(float scaledDt, float unscaledDt);

private:
    std::vector<TweenPtr> tweens_;
    std::vector<TweenPtr> added_;
    bool stepping_ = false;
};

// The current world's tweens.
TweenManager& Tweens();

}  // namespace engine
