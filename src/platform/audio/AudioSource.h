#pragma once
// A sound player on an object: one clip with volume, pitch, loop and spatial
// blend, plus fire-and-forget one-shots. Its play position runs on a clock of
// its own (unscaled game time times pitch), so what plays when is the same with
// a sound card, on the null output and in tests; the output only follows it.
//
// Fields are plain so scene data can fill them; changes made between frames
// reach the output at the end of the frame.

#include <array>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    Asset<AudioClip> clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback speed: 2 plays twice as fast (and an octave up); below 0 reads as 0
    bool loop = false;
    // 1: placed in the world relative to the listener (the main camera);
    // 0: not placed (centred, no distance fall-off). Values between mix the two.
    float spatialBlend = 0.0f;
    bool playOnAwake = true;  // starts playing whenever the component becomes active and enabled
    bool mute = false;        // keeps playing, silently
    // Distance fall-off of placed sounds (world units): full volume up to
    // minDistance, then inverse distance, no further fall-off past maxDistance.
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    // Not lowered by the listener volume (AudioSystem::SetListenerVolume): for the
    // sounds of a scene laid over the world, such as the game-over close-ups.
    bool ignoreListenerVolume = false;

    // Plays the clip from its start (restarting it if it plays). A disabled or
    // inactive source does not play (logged once per object).
    void Play();
    void Stop();  // also stops the one-shots
    void Pause();
    void UnPause();
    // Playing or paused by the window (not by Pause()); one-shots count too.
    bool isPlaying() const;
    bool isPaused() const;
    // The volume it is heard at before distance: 0 muted, else volume times the
    // listener volume unless it ignores that.
    float heardVolume() const;
    // Play position in seconds within the clip (0 when stopped).
    float time() const;
    double timeAsDouble() const;
    // Moves the play position (seconds, clamped into the clip).
    void SetTime(float seconds);
    // Plays `clip` once on top of what this source plays, at volume × volumeScale;
    // at most kOneShots at a time, a further one replaces the oldest.
    void PlayOneShot(const Asset<AudioClip>& oneShot, float volumeScale = 1.0f);
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);

    static constexpr int kOneShots = 4;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    enum class State : uint8_t { Stopped, Playing, Paused };
    // One-shots run on unscaled time at the pitch the source had when they started.
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volume = 0;
        double start = 0;   // unscaled time it started
        double length = 0;  // seconds it lasts
        int voice = -1;
        bool pending = false;
    };

    double Now() const;
    double PositionAt(double now) const;
    // Folds pitch and loop changes made through the fields into the clock.
    void SyncClock(double now) const;
    // True once a non-looping clip has run past its end (marks it stopped).
    bool CheckEnded(double now) const;
    bool AnyOneShot(double now) const;
    void Attach();
    void Detach();

    // The clock: position basePos_ at time baseTime_, running at usedPitch_.
    mutable State state_ = State::Stopped;
    mutable double basePos_ = 0;
    mutable double baseTime_ = 0;
    mutable float usedPitch_ = 1;
    mutable bool usedLoop_ = false;
    mutable std::shared_ptr<AudioClip> playing_;  // the clip Play() started
    bool frozen_ = false;                         // paused by the window
    // Output state (owned by the system).
    bool pendingStart_ = false;
    bool pendingSeek_ = false;
    int voice_ = -1;
    int listIndex_ = -1;
    float sentGain_ = -1, sentPitch_ = -1;
    float sentX_ = 1e30f, sentY_ = 1e30f;
    mutable std::array<OneShot, kOneShots> shots_{};
    AudioSystem* system_ = nullptr;
};

}  // namespace engine
