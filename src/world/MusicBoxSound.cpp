/*
 * Places and mixes the single melody emitter. A guiding box calls SetPosition and then
 * SetTargetVolume, in that order, because the volume depends on the angle to the emitter's new
 * place; Update then eases the source toward targetVolume. ControlNoise overrides this: while
 * isNoising is set, Update holds full volume and a sequence moves the pitch. Methods that use the
 * source check its handle first, so they do nothing without one.
 */
#include "world/MusicBoxSound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "player/Player.h"
#include "world/MusicBoxController.h"

namespace duskhouse {

using engine::Vector3;

namespace {

// Degrees between two directions; 0 when either is (nearly) zero.
float AngleBetween(Vector3 a, Vector3 b) {
    const float denominator = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (denominator < 1e-15f) return 0;
    // Rounding can push the quotient slightly past 1 or -1, where acos returns NaN, hence the
    // clamp. Perpendicular vectors give 90.
    const float cosine = std::clamp(Vector3::Dot(a, b) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * (180.0f / 3.14159265358979f);
}

// 1 / x, or 0 for a range of zero width (data that sets min equal to max), so the
// volume stays finite.
float Reciprocal(float x) {
    return x != 0 ? 1.0f / x : 0.0f;
}

float FrameTime() {
    return engine::World::Current().time().deltaTime;
}

}  // namespace

void MusicBoxSound::Awake() {
    if (!AwakeSingletone()) return;
    // Both reciprocals are computed only here, so changing minVolume, maxVolume or
    // bigSoundAnglePivot later leaves them stale.
    volumeRateSubValue = Reciprocal(maxVolume - minVolume);
    angleAdjustValue = Reciprocal(bigSoundAnglePivot);
    trans = &transform();
    sound = GetComponent<engine::AudioSource>();
    if (auto* s = sound.Get())
        melodyClip_ = s->clip;
    else
        engine::Log::Warning(gameObject().Path() + ": MusicBoxSound.sound: no AudioSource on the emitter");
}

void MusicBoxSound::Update() {
    engine::AudioSource* s = sound.Get();
    if (!s) return;
    if (isNoising) {
        s->volume = 1;
        return;
    }
    // No box left ahead: the melody rests rather than call from where the child has been.
    if (const MusicBoxController* c = MusicBoxController::Instance(); c && !c->ActiveMusicBox())
        targetVolume = 0;
    // Closes a share of the gap each frame: 10% at a 0.02 s frame. The cap at 1 keeps frames
    // longer than 0.2 s from overshooting the target.
    s->volume += (targetVolume - s->volume) * std::min(1.0f, FrameTime() * 5.0f);
}

void MusicBoxSound::SetPosition(Vector3 musicBoxPos, const engine::NavMeshAgent2D& mavMeshAgent,
                                float remainDis) {
    const Player* player = Player::Instance();
    if (!player || !trans) return;
    const Vector3 childPos = player->transform().position();
    // The distance is measured from the box, so the child's lead is subtracted: with 10 left to
    // walk and a lead of 2, the emitter sits 8 along the path. Closer than the lead the value is
    // negative, and the clamp in GetPosSpotInPath keeps the emitter at the box.
    trans->SetPosition(
        GetPosSpotInPath(musicBoxPos, childPos, mavMeshAgent.path().corners, remainDis - distanceFromPlayer));
}

Vector3 MusicBoxSound::GetPosSpotInPath(Vector3 startPos, Vector3 endPos, const std::vector<Vector3>& path,
                                        float dist) {
    // Walks the path leg by leg, using up dist. With legs of 3 and 4 and dist 5, the first leg
    // leaves 2, so the point is halfway along the second. An empty path gives endPos, and a
    // zero-length leg is never divided by.
    for (const Vector3& corner : path) {
        const float s = (corner - startPos).Magnitude();
        if (dist - s <= 0) {
            const float t = s > 0 ? std::clamp(dist / s, 0.0f, 1.0f) : 0.0f;
            return startPos + (corner - startPos) * t;
        }
        dist -= s;
        startPos = corner;
    }
    return endPos;
}

void MusicBoxSound::SetTargetVolume(float remainDis) {
    const Player* player = Player::Instance();
    const engine::GameObject* flashlight = player ? player->flashlightTrans.Get() : nullptr;
    if (!flashlight || !trans) return;
    const Vector3 toEmitter = (trans->position() - player->transform().position()).Normalized();
    const float angle = AngleBetween(toEmitter, flashlight->transform().up());
    const bool nearBox = remainDis < distanceFromPlayer;
    const float lower = nearBox ? maxVolume * 0.8f : minVolume;
    const float upper = maxVolume;
    // t is 1 with the beam on the emitter and 0 at the pivot angle or beyond. With the default
    // fields, 45 degrees gives 0.5 and a volume of 0.6; near the box the lower bound rises to 0.8,
    // giving 0.9.
    const float t = std::clamp((bigSoundAnglePivot - angle) * angleAdjustValue, 0.0f, 1.0f);
    targetVolume = lower + (upper - lower) * t;
}

float MusicBoxSound::VolumeRate() const {
    const engine::AudioSource* s = sound.Get();
    // Not clamped: when the volume eases below minVolume, as it does while the melody rests, the
    // rate goes negative.
    return s ? (s->volume - minVolume) * volumeRateSubValue : 0.0f;
}

void MusicBoxSound::ControlOnOffSound(bool isOn) {
    if (auto* s = sound.Get()) s->SetEnabled(isOn);
}

bool MusicBoxSound::IsSoundOn() const {
    const auto* s = sound.Get();
    return s && s->enabled();
}

void MusicBoxSound::SoundPause() {
    if (auto* s = sound.Get()) s->Pause();
}

void MusicBoxSound::SoundPlay() {
    if (auto* s = sound.Get()) s->Play();
}

void MusicBoxSound::ControlSpatialBlend(bool is3D) {
    if (auto* s = sound.Get()) s->spatialBlend = is3D ? 1.0f : 0.0f;
}

void MusicBoxSound::ControlNoise(bool isActive) {
    // Ends any earlier noise loop or pitch glide, so that only one sequence at a time writes the
    // pitch. Switching off changes clip and blend at once, while the pitch glides back to 1 and
    // Update eases the volume down from full.
    StopAllSequences();
    noiseCor = {};
    isNoising = isActive;
    if (noiseClip) SwapClip(isActive ? noiseClip : melodyClip_);
    noiseCor = StartSequence(isActive ? ActiveNoise() : ControlPitch(1.0f));
    ControlSpatialBlend(!isActive);
}

engine::Sequence MusicBoxSound::ControlPitch(float targetValue) {
    engine::AudioSource* s = sound.Get();
    if (!s || s->pitch == targetValue) co_return;
    // The direction is fixed before the loop so the end test matches it. A glide from 1.0 to 0.6
    // takes about 0.4 s, and the last step is snapped to the exact target.
    const bool up = targetValue > s->pitch;
    for (;;) {
        s = sound.Get();
        if (!s) co_return;
        s->pitch += up ? FrameTime() : -FrameTime();
        if (up ? s->pitch >= targetValue : s->pitch <= targetValue) break;
        co_await engine::NextFrame{};
    }
    s->pitch = targetValue;
}

engine::Sequence MusicBoxSound::ActiveNoise() {
    for (;;) {
        // Each glide is awaited to its end before the hold starts. The loop has no exit of its
        // own; ControlNoise ends it through StopAllSequences.
        co_await ControlPitch(0.6f);
        co_await engine::WaitSeconds{engine::GetRandom().Range(1.0f, 1.5f)};
        co_await ControlPitch(1.5f);
        co_await engine::WaitSeconds{engine::GetRandom().Range(0.5f, 1.0f)};
    }
}

void MusicBoxSound::SwapClip(const engine::Asset<engine::AudioClip>& to) {
    engine::AudioSource* s = sound.Get();
    if (!s || s->clip.get() == to.get()) return;
    // Both clips follow the same melody: the new one carries on where the old one was.
    const bool playing = s->isPlaying();
    // The playing state and position are read before the clip is replaced, then restored by
    // starting playback and seeking. A source that was not playing gets the new clip but is not
    // started.
    const float at = s->time();
    s->clip = to;
    if (!playing) return;
    s->Play();
    s->SetTime(at);
}

DH_REGISTER_COMPONENT(MusicBoxSound, Singletone<MusicBoxSound>) {
    using T = MusicBoxSound;
    t.Field<&T::distanceFromPlayer>("distanceFromPlayer");
    t.Field<&T::bigSoundAnglePivot>("bigSoundAnglePivot");
    t.Field<&T::minVolume>("minVolume");
    t.Field<&T::maxVolume>("maxVolume");
    t.Field<&T::noiseClip>("noiseClip");
    t.Op<&T::ControlOnOffSound>("ControlOnOffSound");
    t.Op<&T::SoundPause>("SoundPause");
    t.Op<&T::SoundPlay>("SoundPlay");
    t.Op<&T::ControlSpatialBlend>("ControlSpatialBlend");
    t.Op<&T::ControlNoise>("ControlNoise");
}

}  // namespace duskhouse
