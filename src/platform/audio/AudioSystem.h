#pragma once
// The audio output (OpenAL Soft underneath) and the listener. Created by the World
// from the registry ("audio", order 500); its end-of-frame step moves the listener
// to the main camera and hands the sources' changes to the output in one batch.
//
// Outputs: Device (the sound card), Null (no output at all: sources only run their
// clocks; the default when headless, and the fallback when no device opens) and
// Loopback (OpenAL mixes into memory on request, for tests that must hear the mix).
// Choose with the flag --audio=device|null|loopback.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"

namespace engine {

class AudioClip;
class AudioSource;
class World;
struct EngineConfig;

enum class AudioOutput : uint32_t { Null, Device, Loopback };

class AudioSystem : public EngineSystem {
public:
    // `maxVoices` > 0 lowers the voice limit below what the output allows.
    AudioSystem(World& world, AudioOutput requested, int maxVoices = 0);
    ~AudioSystem() override;

    // The audio system of `world`, or null.
    static AudioSystem* Of(const World& world);

    // What actually runs (a Device that failed to open reads Null).
    AudioOutput output() const;
    // At most this many sounds are heard at once. Sounds beyond it keep playing on
    // their clocks, silently, and are heard as soon as a voice is free.
    int voiceLimit() const;
    int voicesInUse() const;
    // Sounds that had to wait for a voice since start-up.
    int droppedCount() const;

    Vector3 listenerPosition() const { return listener_; }

    // A volume over every source that does not ignore it (0..1, default 1): the
    // world's sounds fade under a scene of their own (a game-over close-up) while
    // the sounds that scene plays go on.
    void SetListenerVolume(float volume);
    float listenerVolume() const { return listenerVolume_; }

    // Silences every sound and holds its play position (window hidden or out of
    // focus); false carries on where they were.
    void SetWindowPaused(bool paused);
    bool windowPaused() const { return windowPaused_; }

    // Loopback only: mixes the next `frames` stereo frames (interleaved float, left
    // first) at mixRate(). Returns false on other outputs.
    bool RenderMix(float* interleavedStereo, int frames);
    int mixRate() const;

    // Hands pending source changes to the output now (also done every frame).
    void Flush();

    void OnLateFrame() override;

private:
    friend class AudioSource;
    struct Impl;
    void Add(AudioSource* s);
    void Remove(AudioSource* s);
    void ReleaseVoices(AudioSource* s);
    void FlushSource(AudioSource& s, double now);
    int AcquireVoice(const AudioSource& s, const AudioClip& clip);
    void FreeVoice(int voice);

    World& world_;
    std::unique_ptr<Impl> impl_;
    std::vector<AudioSource*> active_;  // sources playing, paused, or with a voice
    Vector3 listener_{};
    bool windowPaused_ = false;
    float listenerVolume_ = 1.0f;
    bool focusLost_ = false, minimized_ = false;
    int windowListener_ = 0;
};

// The World's factory for the registry (reads --audio and headless).
std::unique_ptr<EngineSystem> CreateAudioSystem(World& world, const EngineConfig& config);

}  // namespace engine
