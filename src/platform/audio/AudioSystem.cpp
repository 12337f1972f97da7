/*
 * Makes the output follow the clocks of the audio sources, using a fixed pool of OpenAL voices.
 * Once per late frame the listener is taken from the main camera, and Flush walks the active
 * sources; FlushSource compares what a source should be doing with what its voices were last told,
 * and sends the difference. The null output runs the same path and skips just the OpenAL calls, so
 * voices are counted and run out there as well. Window events freeze and release the source clocks
 * through SetWindowPaused. Sources are listed by plain pointer and carry their own list index and
 * voice numbers.
 */
#include "platform/audio/AudioSystem.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
// The browser's OpenAL (Web Audio) has neither loopback nor deferred updates; both are
// looked for at run time, so these names only need to exist.
using LPALCLOOPBACKOPENDEVICESOFT = ALCdevice* (*)(const ALCchar*);
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_HRTF_SOFT 0x1992
#define ALC_STEREO_SOFT 0x1501
#define ALC_FLOAT_SOFT 0x1406
inline void alDeferUpdatesSOFT() {}
inline void alProcessUpdatesSOFT() {}
#else
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Flags.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace engine {

namespace {

// OpenAL Soft's default source limit; nobody needs more voices than this.
constexpr int kMaxVoices = 256;
constexpr int kLoopbackRate = 44100;

struct Registered {
    const World* world;
    AudioSystem* system;
};
// Few worlds live at once (usually one); a small list keeps the lookup cheap.
std::vector<Registered>& Systems() {
    static std::vector<Registered> list;
    return list;
}

// Starts at 1, so a clip's initial owner of 0 matches no system. A fresh number per Impl keeps a
// buffer made in an earlier context from being taken for one of the current context.
uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

const FlagRegistrar kAudioFlag{"--audio", "OUTPUT",
                               "audio output: device (the sound card), null (silent) or loopback "
                               "(mixed in memory); default: device, null when headless",
                               flagcheck::OneOf({"device", "null", "loopback"})};

const SystemRegistrar kAudioSystem{"audio", 500,
                                   [](World& w, const EngineConfig& c) { return CreateAudioSystem(w, c); }};

}  // namespace

// Holds the OpenAL side and the voice pool. A null context means silent running, and code that
// touches OpenAL asks al() first. Voices are named by their index in `voices`; `freeVoices` is a
// stack of the indices not handed out.
struct AudioSystem::Impl {
    // `buffer` and `playing` record what was last sent, not what the device reports, so redundant
    // calls can be skipped. With the null output id and buffer stay 0 while busy and playing are
    // still kept.
    struct Voice {
        ALuint id = 0;
        ALuint buffer = 0;
        bool busy = false;
        bool playing = false;
    };
    AudioOutput output = AudioOutput::Null;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    int rate = 0;
    std::vector<Voice> voices;
    std::vector<int> freeVoices;
    // Buffers uploaded by BufferFor, kept until Close deletes them together.
    std::vector<ALuint> buffers;
    uint64_t serial = NextSerial();
    int dropped = 0;
    double pausedAt = 0;
    bool deferred = false;

    bool al() const { return context != nullptr; }
    // The current context is one setting for the whole process, so with several systems alive each
    // must select its own before making OpenAL calls.
    void MakeCurrent() const {
        if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // On false the context is null and `output` is still Null, which is all the rest of the class
    // needs to run silently; the constructor therefore does not look at the result.
    bool Open(AudioOutput requested) {
        if (requested == AudioOutput::Null) return false;
        if (requested == AudioOutput::Loopback) {
            // Asked with a null device because this is a feature of the library itself, needed
            // before there is a device.
            if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
                Log::Warning("Audio: the loopback output is not available; using the null output");
                return false;
            }
            auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
                alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            render =
                reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            device = open ? open(nullptr) : nullptr;
            if (!device || !render) {
                Log::Warning("Audio: the loopback output could not be opened; using the null output");
                return false;
            }
            // Pairs of name and value, ended by 0. They fix the mix as stereo floats, the layout
            // RenderMix's caller must provide room for.
            const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                    ALC_STEREO_SOFT,
                                    ALC_FORMAT_TYPE_SOFT,
                                    ALC_FLOAT_SOFT,
                                    ALC_FREQUENCY,
                                    kLoopbackRate,
                                    ALC_HRTF_SOFT,
                                    ALC_FALSE,
                                    0};
            context = alcCreateContext(device, attrs);
            rate = kLoopbackRate;
        } else {
            device = alcOpenDevice(nullptr);
            if (!device) {
                Log::Warning("Audio: no sound device could be opened; sounds run silently (null output)");
                return false;
            }
            context = alcCreateContext(device, nullptr);
            ALCint r = 0;
            alcGetIntegerv(device, ALC_FREQUENCY, 1, &r);
            rate = r;
        }
        // Both ways of opening meet here. The device is closed on the spot because Close does
        // nothing without a context.
        if (!context) {
            Log::Warning("Audio: the sound device refused a context; sounds run silently (null output)");
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
        alcMakeContextCurrent(context);
        // Gives full volume up to the reference distance, then reference divided by distance, held
        // steady past the maximum. With a reference of 1, a sound 4 units away is heard at a
        // quarter of its gain.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        deferred = alIsExtensionPresent("AL_SOFT_deferred_updates");
        output = requested;
        return true;
    }

    // Takes the smallest of the fixed maximum, the device's count of mono sources and `cap`; a cap
    // of 0 or less sets no limit. A device with 64 sources gives 64 voices, or 32 with a cap of
    // 32.
    void CreateVoices(int cap) {
        int limit = kMaxVoices;
        if (al()) {
            ALCint mono = 0;
            alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
            if (mono > 0) limit = std::min(limit, static_cast<int>(mono));
        }
        if (cap > 0) limit = std::min(limit, cap);
        voices.reserve(limit);
        for (int i = 0; i < limit; ++i) {
            Voice v;
            if (al()) {
                // Clears any earlier error, so the check below speaks only of this alGenSources
                // call.
                alGetError();
                alGenSources(1, &v.id);
                if (alGetError() != AL_NO_ERROR) break;  // the device's real limit
                // Positions are offsets from the listener, since FlushSource has already
                // subtracted the listener's place.
                alSourcei(v.id, AL_SOURCE_RELATIVE, AL_TRUE);
                alSourcef(v.id, AL_ROLLOFF_FACTOR, 1.0f);
            }
            voices.push_back(v);
        }
        freeVoices.reserve(voices.size());
        // Filled from the highest index down, so that taking from the back hands out voice 0
        // first.
        for (int i = static_cast<int>(voices.size()) - 1; i >= 0; --i) freeVoices.push_back(i);
    }

    // Uploads a clip the first time this system plays it and notes the buffer on the clip, so
    // later plays skip the copy. The context must be current.
    ALuint BufferFor(const AudioClip& clip) {
        if (clip.backendOwner == serial) return clip.backendBuffer;
        ALuint b = 0;
        alGenBuffers(1, &b);
        const auto& s = clip.samples();
        ALenum fmt = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(b, fmt, s.data(), static_cast<ALsizei>(s.size() * sizeof(int16_t)), clip.frequency());
        buffers.push_back(b);
        clip.backendBuffer = b;
        clip.backendOwner = serial;
        return b;
    }

    void Close() {
        if (!al()) return;
        MakeCurrent();
        for (auto& v : voices) {
            alSourceStop(v.id);
            // OpenAL refuses to delete a buffer that is still attached to a source, so each voice
            // lets go of its buffer before the buffers are deleted.
            alSourcei(v.id, AL_BUFFER, 0);
            alDeleteSources(1, &v.id);
        }
        if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        // A context should not be current when it is destroyed, and the device can be closed only
        // once its contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
    }
};

AudioSystem::AudioSystem(World& world, AudioOutput requested, int maxVoices)
    : world_(world), impl_(std::make_unique<Impl>()) {
    impl_->Open(requested);
    impl_->CreateVoices(maxVoices);
    active_.reserve(impl_->voices.size() + 64);
    Systems().push_back({&world_, this});
    // Focus and minimising are tracked apart because their events can overlap: after FocusLost,
    // Minimized and Restored the sound stays paused until FocusGained. Other events return early
    // and change nothing.
    windowListener_ = Input::AddWindowListener([this](const WindowEvent& e) {
        switch (e.kind) {
            case WindowEventKind::FocusLost:
                focusLost_ = true;
                break;
            case WindowEventKind::FocusGained:
                focusLost_ = false;
                break;
            case WindowEventKind::Minimized:
                minimized_ = true;
                break;
            case WindowEventKind::Restored:
                minimized_ = false;
                break;
            default:
                return;
        }
        SetWindowPaused(focusLost_ || minimized_);
    });
    // The null output is the quiet default of headless runs: nothing to report.
    if (impl_->output != AudioOutput::Null)
        Log::Info(std::string("Audio: ") + (impl_->output == AudioOutput::Device ? "device" : "loopback") +
                  " output at " + std::to_string(impl_->rate) + " Hz, " +
                  std::to_string(impl_->voices.size()) + " voices");
}

AudioSystem::~AudioSystem() {
    // First of all, as the listener captures `this` and must not be called during the teardown.
    Input::RemoveWindowListener(windowListener_);
    for (AudioSource* s : active_) {
        s->system_ = nullptr;
        s->listIndex_ = -1;
        s->voice_ = -1;
        for (auto& shot : s->shots_) shot.voice = -1;
    }
    impl_->Close();
    std::erase_if(Systems(), [this](const Registered& r) { return r.system == this; });
}

// Returns null for a world without an audio system; callers must be ready for that.
AudioSystem* AudioSystem::Of(const World& world) {
    for (auto& r : Systems())
        if (r.world == &world) return r.system;
    return nullptr;
}

AudioOutput AudioSystem::output() const {
    return impl_->output;
}
int AudioSystem::voiceLimit() const {
    return static_cast<int>(impl_->voices.size());
}
int AudioSystem::voicesInUse() const {
    return static_cast<int>(impl_->voices.size() - impl_->freeVoices.size());
}
int AudioSystem::droppedCount() const {
    return impl_->dropped;
}
int AudioSystem::mixRate() const {
    return impl_->rate;
}

// `frames` counts stereo pairs, so the buffer needs 2 * frames floats. Each call moves the mix
// forward: at 44100 Hz, 441 frames are 10 ms of sound.
bool AudioSystem::RenderMix(float* interleavedStereo, int frames) {
    if (impl_->output != AudioOutput::Loopback || !impl_->render) return false;
    impl_->MakeCurrent();
    impl_->render(impl_->device, interleavedStereo, frames);
    return true;
}

void AudioSystem::Add(AudioSource* s) {
    s->listIndex_ = static_cast<int>(active_.size());
    active_.push_back(s);
}

// Fills the gap with the last entry instead of shifting the list: removing A from A, B, C leaves
// C, B, with C's index set to 0. The index of `s` is cleared last because `s` may itself be the
// last entry.
void AudioSystem::Remove(AudioSource* s) {
    int i = s->listIndex_;
    if (i < 0) return;
    AudioSource* last = active_.back();
    active_[i] = last;
    last->listIndex_ = i;
    active_.pop_back();
    s->listIndex_ = -1;
}

// Returns -1 when the pool is empty. FlushSource asks again at each flush while the sound still
// waits, so `dropped` counts failed requests, not sounds.
int AudioSystem::AcquireVoice(const AudioSource& s, const AudioClip& clip) {
    if (impl_->freeVoices.empty()) {
        impl_->dropped++;
        Log::Once("audio-voices", LogLevel::Warning,
                  "Audio: all " + std::to_string(voiceLimit()) + " voices are in use; '" + clip.name() +
                      "' on '" + s.gameObject().Path() +
                      "' plays silently until a voice is free (later waits are not logged)");
        return -1;
    }
    int v = impl_->freeVoices.back();
    impl_->freeVoices.pop_back();
    impl_->voices[v].busy = true;
    return v;
}

// The voice keeps its buffer, so a next user with the same clip need not attach it again. The
// caller must have made the context current.
void AudioSystem::FreeVoice(int v) {
    auto& voice = impl_->voices[v];
    if (impl_->al() && voice.playing) alSourceStop(voice.id);
    voice.playing = false;
    voice.busy = false;
    impl_->freeVoices.push_back(v);
}

void AudioSystem::ReleaseVoices(AudioSource* s) {
    // Sources call this outside a flush too, where another system's context may be current; the
    // switch is skipped if there is nothing to free.
    if (s->voice_ >= 0 ||
        std::any_of(s->shots_.begin(), s->shots_.end(), [](auto& o) { return o.voice >= 0; }))
        impl_->MakeCurrent();
    if (s->voice_ >= 0) FreeVoice(s->voice_);
    s->voice_ = -1;
    for (auto& shot : s->shots_) {
        if (shot.voice >= 0) FreeVoice(shot.voice);
        shot.voice = -1;
    }
}

void AudioSystem::SetListenerVolume(float volume) {
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSystem::SetWindowPaused(bool paused) {
    // A repeated event must stop here: a second pause would overwrite pausedAt and lose the time
    // already spent away.
    if (paused == windowPaused_) return;
    windowPaused_ = paused;
    double now = world_.time().unscaledTime;
    if (paused) impl_->pausedAt = now;
    double away = now - impl_->pausedAt;
    for (AudioSource* s : active_) {
        if (paused) {
            s->CheckEnded(now);
            s->SyncClock(now);
            // Stored before frozen_ is set, because PositionAt stops counting elapsed time for a
            // frozen source.
            s->basePos_ = s->PositionAt(now);
            s->frozen_ = true;
        } else {
            s->frozen_ = false;
            s->baseTime_ = now;
            // One-shots have no base to move, so their start is shifted by the time away. Paused
            // at 100 and resumed at 130, a shot started at 98 now starts at 128 and has still
            // played 2 s.
            for (auto& shot : s->shots_) shot.start += away;
        }
    }
    // Voices pause or resume right away instead of at the next late frame.
    Flush();
}

// Brings one source's voices in line with its clock. The end is checked before the sync, so a clip
// that ran out before `loop` was switched on stops instead of starting over. The caller must have
// made the context current.
void AudioSystem::FlushSource(AudioSource& s, double now) {
    const bool al = impl_->al();
    s.CheckEnded(now);
    s.SyncClock(now);
    const bool stopped = s.state_ == AudioSource::State::Stopped;
    const bool wantPlay = !stopped && s.state_ == AudioSource::State::Playing && !s.frozen_;

    const float gain = s.heardVolume();
    float x = 0, y = 0;
    float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    if (blend > 0) {
        Vector3 p = s.transform().position();
        // The blend scales the offset from the listener: a source 10 units to the right is placed
        // at 5 with a blend of 0.5. With a blend of 0 it sits on the listener, centred and without
        // fall-off.
        x = blend * (p.x - listener_.x);
        y = blend * (p.y - listener_.y);
    }

    // Sends only what differs from the last values sent for this source's main voice. `force`
    // sends everything, as a voice just taken from the pool may still carry another source's
    // settings.
    auto sendParams = [&](Impl::Voice& v, float g, bool force) {
        if (!al) return;
        if (force || g != s.sentGain_) alSourcef(v.id, AL_GAIN, g);
        // OpenAL accepts only pitches above 0, so pitch 0 goes out as 0.01 while the source's own
        // clock stands still.
        if (force || s.usedPitch_ != s.sentPitch_) alSourcef(v.id, AL_PITCH, std::max(s.usedPitch_, 0.01f));
        if (force || x != s.sentX_ || y != s.sentY_) alSource3f(v.id, AL_POSITION, x, y, 0.0f);
        if (force) {
            alSourcef(v.id, AL_REFERENCE_DISTANCE, std::max(s.minDistance, 0.001f));
            alSourcef(v.id, AL_MAX_DISTANCE, std::max(s.maxDistance, s.minDistance));
        }
    };

    if (stopped) {
        if (s.voice_ >= 0) FreeVoice(s.voice_);
        s.voice_ = -1;
    } else {
        bool fresh = false;
        if (s.voice_ < 0) {
            // Also reached on later flushes by a source that found no voice before, so a waiting
            // sound comes in as soon as one is free.
            s.voice_ = AcquireVoice(s, *s.playing_);
            fresh = s.voice_ >= 0;
        }
        if (s.voice_ >= 0) {
            auto& v = impl_->voices[s.voice_];
            if (fresh || s.pendingStart_ || s.pendingSeek_) {
                if (al) {
                    ALuint b = impl_->BufferFor(*s.playing_);
                    // Rewound, not only stopped: a stopped source has played its buffer
                    // out, and the browser's OpenAL cannot seek in one that has.
                    alSourceRewind(v.id);
                    // A buffer can be changed only on a source that is neither playing nor paused,
                    // which the rewind has ensured.
                    if (v.buffer != b) alSourcei(v.id, AL_BUFFER, static_cast<ALint>(b));
                    v.buffer = b;
                    alSourcei(v.id, AL_LOOPING, s.usedLoop_ ? AL_TRUE : AL_FALSE);
                    // Taken from the clock, not assumed to be 0: a sound at pitch 1 that waited 2
                    // s for a voice comes in 2 s into the clip, where it would have been anyway.
                    double pos = s.PositionAt(now);
                    double len = s.playing_->lengthAsDouble();
                    if (s.usedLoop_ && len > 0) pos = std::fmod(pos, len);
                    // An offset past the end is refused (it stays at the start).
                    if (pos > 0 && pos < len) alSourcef(v.id, AL_SEC_OFFSET, static_cast<float>(pos));
                }
                // The rewind has stopped the voice, so the record must say so; otherwise the
                // comparison below would see no change and not start it again.
                v.playing = false;
                sendParams(v, gain, true);
            } else {
                if (al) alSourcei(v.id, AL_LOOPING, s.usedLoop_ ? AL_TRUE : AL_FALSE);
                sendParams(v, gain, false);
            }
            if (wantPlay != v.playing) {
                // Pausing keeps the voice and its place in the buffer, so the next play goes on
                // from there.
                if (al) wantPlay ? alSourcePlay(v.id) : alSourcePause(v.id);
                v.playing = wantPlay;
            }
        }
    }
    s.pendingStart_ = false;
    s.pendingSeek_ = false;

    for (auto& shot : s.shots_) {
        if (!shot.clip) continue;
        // Frozen shots are not ended, because their start times are corrected only when the window
        // comes back.
        if (!s.frozen_ && now >= shot.start + shot.length) {
            if (shot.voice >= 0) FreeVoice(shot.voice);
            shot.voice = -1;
            shot.clip.reset();
            continue;
        }
        // A shot stays pending until it gets a voice, so one that found none asks again at the
        // next flush, until its time is over.
        if (shot.pending && shot.voice < 0) shot.voice = AcquireVoice(s, *shot.clip);
        if (shot.voice < 0) continue;
        auto& v = impl_->voices[shot.voice];
        // The source's gain already includes mute and the listener volume, so both act on running
        // one-shots as well.
        float g = gain * shot.volume;
        if (shot.pending) {
            if (al) {
                ALuint b = impl_->BufferFor(*shot.clip);
                alSourceRewind(v.id);  // stopped and back at the start
                if (v.buffer != b) alSourcei(v.id, AL_BUFFER, static_cast<ALint>(b));
                v.buffer = b;
                alSourcei(v.id, AL_LOOPING, AL_FALSE);
                // Voices are shared: set everything a previous user may have changed.
                alSourcef(v.id, AL_PITCH, std::max(s.usedPitch_, 0.01f));
                alSourcef(v.id, AL_REFERENCE_DISTANCE, std::max(s.minDistance, 0.001f));
                alSourcef(v.id, AL_MAX_DISTANCE, std::max(s.maxDistance, s.minDistance));
            }
            v.playing = false;
            shot.pending = false;
        }
        if (al) {
            // Sent at each flush without comparing, since the sent values describe the source's
            // main voice only. Pitch is left alone here because the shot's length was fixed from
            // the pitch at its start.
            alSourcef(v.id, AL_GAIN, g);
            alSource3f(v.id, AL_POSITION, x, y, 0.0f);
        }
        bool play = !s.frozen_;
        if (play != v.playing) {
            if (al) play ? alSourcePlay(v.id) : alSourcePause(v.id);
            v.playing = play;
        }
    }
    // Stored even when there was no voice to send to; a voice gained later gets everything by
    // force.
    s.sentGain_ = gain;
    s.sentPitch_ = s.usedPitch_;
    s.sentX_ = x;
    s.sentY_ = y;
}

void AudioSystem::Flush() {
    if (active_.empty()) return;
    impl_->MakeCurrent();
    // One batch: the mixer sees every change of the frame at once.
    if (impl_->al() && impl_->deferred) alDeferUpdatesSOFT();
    double now = world_.time().unscaledTime;
    // Backwards, so a source that finished can leave the list in place.
    for (size_t i = active_.size(); i-- > 0;) {
        // Remove puts the last entry into slot i. On the way down that entry has been flushed
        // already, so none is missed or handled twice.
        AudioSource* s = active_[i];
        FlushSource(*s, now);
        bool shots =
            std::any_of(s->shots_.begin(), s->shots_.end(), [](auto& o) { return o.clip != nullptr; });
        // A paused source stays listed, because it keeps its voice and has to be reached by
        // SetWindowPaused and later flushes.
        if (s->state_ == AudioSource::State::Stopped && !shots && s->voice_ < 0) Remove(s);
    }
    if (impl_->al() && impl_->deferred) alProcessUpdatesSOFT();
}

void AudioSystem::OnLateFrame() {
    // Without a main camera the listener stays where it last was. Depth is dropped, so distance is
    // measured in the x-y plane.
    if (Camera* cam = Camera::main()) {
        Vector3 p = cam->transform().position();
        listener_ = {p.x, p.y, 0.0f};
    }
    Flush();
}

std::unique_ptr<EngineSystem> CreateAudioSystem(World& world, const EngineConfig& config) {
    // Headless runs default to silence, but an "audio" entry in the configuration wins over that.
    // An unknown value is reported and leaves the default in place.
    AudioOutput out = config.headless ? AudioOutput::Null : AudioOutput::Device;
    if (auto it = config.extra.find("audio"); it != config.extra.end()) {
        if (it->second == "null")
            out = AudioOutput::Null;
        else if (it->second == "device")
            out = AudioOutput::Device;
        else if (it->second == "loopback")
            out = AudioOutput::Loopback;
        else
            Log::Warning("Audio: unknown --audio value '" + it->second + "' (device, null or loopback)");
    }
    return std::make_unique<AudioSystem>(world, out);
}

}  // namespace engine
