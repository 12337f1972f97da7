/*
 * Works out what a source is playing from a clock, without asking the output. The position is a
 * base position plus the time since a base time multiplied by the pitch, and each change of state
 * or speed moves that base. Queries call CheckEnded first, since the end of a clip is noticed only
 * when someone looks; this is why const methods write mutable state. Play, SetTime and PlayOneShot
 * leave pending marks, which AudioSystem picks up at its next flush to bring the real voices in
 * line.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace engine {

DH_REGISTER_COMPONENT(AudioSource, Component) {
    t.Field<&AudioSource::clip>("clip");
    t.Field<&AudioSource::volume>("volume");
    t.Field<&AudioSource::pitch>("pitch");
    t.Field<&AudioSource::loop>("loop");
    t.Field<&AudioSource::spatialBlend>("spatialBlend");
    t.Field<&AudioSource::playOnAwake>("playOnAwake");
    t.Field<&AudioSource::mute>("mute");
    t.Field<&AudioSource::ignoreListenerVolume>("ignoreListenerVolume");
    t.Field<&AudioSource::minDistance>("minDistance");
    t.Field<&AudioSource::maxDistance>("maxDistance");
    t.Op<&AudioSource::Play>("Play");
    t.Op<&AudioSource::Stop>("Stop");
    t.Op<&AudioSource::Pause>("Pause");
    t.Op<&AudioSource::UnPause>("UnPause");
}

// The system's list holds plain pointers, so a source must leave it before its memory goes.
AudioSource::~AudioSource() {
    Detach();
}

double AudioSource::Now() const {
    return gameObject().world().time().unscaledTime;
}

// With basePos_ 1, baseTime_ 10 and pitch 2, the position at time 12 is 1 + 2 * 2 = 5. A loop is
// not wrapped here: the result may lie past the clip's length, and callers that need a place
// within the clip apply fmod.
double AudioSource::PositionAt(double now) const {
    if (state_ == State::Playing && !frozen_) return basePos_ + (now - baseTime_) * usedPitch_;
    return basePos_;
}

void AudioSource::SyncClock(double now) const {
    float p = pitch > 0.0f ? pitch : 0.0f;
    if (p == usedPitch_ && loop == usedLoop_) return;
    // Taken at the old pitch, before the new one is stored; otherwise the time already played
    // would be rescaled. After 3 s at pitch 1, a switch to pitch 2 rebases at 3 and goes on from
    // there at double speed.
    double pos = PositionAt(now);
    double len = playing_ ? playing_->lengthAsDouble() : 0.0;
    // Wrapped while the old loop setting still holds. If looping is switched off at position 7.5
    // of a 2 s clip, the source goes on from 1.5 and plays out that pass; unwrapped, it would
    // count as ended at once.
    if (usedLoop_ && len > 0) pos = std::fmod(pos, len);
    basePos_ = pos;
    baseTime_ = now;
    usedPitch_ = p;
    usedLoop_ = loop;
}

// Callers may use playing_ without a null check after a false result, because a source that is not
// stopped has a clip. The end is judged by usedLoop_, the setting the clock has run with, not by
// the `loop` field.
bool AudioSource::CheckEnded(double now) const {
    if (state_ == State::Stopped) return true;
    // Giving the source another clip stops what it played.
    if (clip.get() != playing_.get()) {
        state_ = State::Stopped;
    } else if (!usedLoop_ && PositionAt(now) >= playing_->lengthAsDouble()) {
        state_ = State::Stopped;
    }
    if (state_ == State::Stopped) basePos_ = 0;
    return state_ == State::Stopped;
}

bool AudioSource::AnyOneShot(double now) const {
    for (auto& s : shots_)
        if (s.clip && (frozen_ || now < s.start + s.length)) return true;
    return false;
}

bool AudioSource::isPlaying() const {
    double now = Now();
    if (!CheckEnded(now) && state_ == State::Playing) return true;
    return AnyOneShot(now);
}

float AudioSource::heardVolume() const {
    if (mute) return 0.0f;
    const float v = std::clamp(volume, 0.0f, 1.0f);
    if (ignoreListenerVolume) return v;
    // A source that has not played yet has no system_, so the world's system is looked up for it.
    const AudioSystem* audio = system_ ? system_ : AudioSystem::Of(gameObject().world());
    return audio ? v * audio->listenerVolume() : v;
}

bool AudioSource::isPaused() const {
    CheckEnded(Now());
    return state_ == State::Paused;
}

double AudioSource::timeAsDouble() const {
    double now = Now();
    if (CheckEnded(now)) return 0.0;
    SyncClock(now);
    double pos = PositionAt(now);
    double len = playing_->lengthAsDouble();
    if (usedLoop_) return len > 0 ? std::fmod(pos, len) : 0.0;
    return std::min(pos, len);
}

float AudioSource::time() const {
    return static_cast<float>(timeAsDouble());
}

// Has no effect on a stopped source. The clock is synced first so that the new base runs at the
// current pitch; a paused source moves too and stays paused.
void AudioSource::SetTime(float seconds) {
    double now = Now();
    if (CheckEnded(now)) return;
    SyncClock(now);
    double len = playing_->lengthAsDouble();
    basePos_ = std::clamp(static_cast<double>(seconds), 0.0, len);
    baseTime_ = now;
    pendingSeek_ = true;
}

void AudioSource::Attach() {
    if (!system_) system_ = AudioSystem::Of(gameObject().world());
    if (system_ && listIndex_ < 0) system_->Add(this);
}

void AudioSource::Detach() {
    if (system_) {
        // Voices go back to the pool first, while the system can still be reached through the
        // source.
        system_->ReleaseVoices(this);
        if (listIndex_ >= 0) system_->Remove(this);
    }
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Once("audio-inactive:" + gameObject().Path(), LogLevel::Warning,
                  "Audio source on '" + gameObject().Path() + "' is disabled or inactive and cannot play");
        return;
    }
    // Kept apart from the `clip` field, so that CheckEnded can tell when the field was given
    // another clip, and so that the samples stay alive while they play.
    playing_ = clip.shared();
    if (!playing_) {
        state_ = State::Stopped;
        return;
    }
    state_ = State::Playing;
    basePos_ = 0;
    baseTime_ = Now();
    usedPitch_ = pitch > 0.0f ? pitch : 0.0f;
    usedLoop_ = loop;
    pendingStart_ = true;
    Attach();
    // Has to follow Attach, which sets system_. A clip started while the window is paused waits at
    // position 0 until the window comes back.
    frozen_ = system_ && system_->windowPaused();
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    basePos_ = 0;
    pendingStart_ = false;
    pendingSeek_ = false;
    playing_.reset();
    for (auto& s : shots_) {
        s.clip.reset();
        s.pending = false;
    }
}

void AudioSource::Pause() {
    double now = Now();
    if (CheckEnded(now) || state_ != State::Playing) return;
    SyncClock(now);
    // Must come before the change of state: PositionAt adds elapsed time only while Playing, so
    // afterwards it would return the old base.
    basePos_ = PositionAt(now);
    state_ = State::Paused;
}

void AudioSource::UnPause() {
    double now = Now();
    if (CheckEnded(now) || state_ != State::Paused) return;
    // Restarting the base time here keeps the length of the pause out of the position.
    baseTime_ = now;
    state_ = State::Playing;
}

void AudioSource::PlayOneShot(const Asset<AudioClip>& oneShot, float volumeScale) {
    PlayOneShot(oneShot.shared(), volumeScale);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    if (!isActiveAndEnabled()) {
        Log::Once("audio-inactive:" + gameObject().Path(), LogLevel::Warning,
                  "Audio source on '" + gameObject().Path() + "' is disabled or inactive and cannot play");
        return;
    }
    double now = Now();
    // A free slot, else the one that started first.
    OneShot* slot = &shots_[0];
    for (auto& s : shots_) {
        if (!s.clip || (!frozen_ && now >= s.start + s.length)) {
            slot = &s;
            break;
        }
        // Tracks the earliest start among the slots seen so far, which is the one replaced if no
        // free slot turns up.
        if (s.start < slot->start) slot = &s;
    }
    float p = pitch > 0.0f ? pitch : 0.0f;
    slot->clip = oneShot;
    slot->volume = std::clamp(volumeScale, 0.0f, 1.0f);
    slot->start = now;
    // Fixed at the start: a 3 s clip at pitch 1.5 lasts 2 s. At pitch 0 it would last for ever,
    // and the huge number stands for that without a division by zero.
    slot->length = p > 0 ? oneShot->lengthAsDouble() / p : 1e300;
    slot->pending = true;
    Attach();
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    Detach();
}

}  // namespace engine
