#pragma once
// The one emitter of the music box melody. The active box hands it the walking path
// from the box to the child; the emitter sits on that path a little ahead of the
// child, so the melody comes from the way the child has to walk (round corners, not
// through walls), and plays louder the closer the flashlight points at it. A noise
// mode (scripted scares) plays it flat, at full volume, with a wobbling pitch.

#include <vector>

#include "core/Singletone.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace engine {
class AudioSource;
class NavMeshAgent2D;
class Transform;
}  // namespace engine

namespace duskhouse {

class MusicBoxSound : public Singletone<MusicBoxSound> {
public:
    // How far ahead of the child, along the path, the emitter sits; also the range
    // within which the child counts as near the box.
    float distanceFromPlayer = 2.0f;
    // Angle (degrees) between the beam and the emitter at which the volume is lowest.
    float bigSoundAnglePivot = 90.0f;
    float minVolume = 0.2f;  // beam pointing away
    float maxVolume = 1.0f;  // beam pointing straight at the emitter
    // 1 / (maxVolume - minVolume), set on creation.
    float volumeRateSubValue = 1.25f;
    engine::Ref<engine::AudioSource> sound;  // on this object
    engine::Transform* trans = nullptr;      // own transform
    float targetVolume = 0.0f;               // the volume being eased toward
    // 1 / bigSoundAnglePivot, set on creation.
    float angleAdjustValue = 1.0f / 90.0f;
    bool isNoising = false;
    engine::SequenceHandle noiseCor;
    // Optional: the clip played while the noise mode is on (the melody stays when unset).
    engine::Asset<engine::AudioClip> noiseClip;

    // Moves the emitter onto the active box's path, distanceFromPlayer before the child.
    void SetPosition(engine::Vector3 musicBoxPos, const engine::NavMeshAgent2D& mavMeshAgent,
                     float remainDis);
    // The volume to ease toward, from where the beam points (louder near the box).
    void SetTargetVolume(float remainDis);
    // The point `dist` along the polyline start -> corners (end when they run out).
    static engine::Vector3 GetPosSpotInPath(engine::Vector3 startPos, engine::Vector3 endPos,
                                            const std::vector<engine::Vector3>& path, float dist);
    // 0 at minVolume, 1 at maxVolume (the guide panel's text follows it).
    float VolumeRate() const;

    // The music box switch of the settings: enables or disables the source.
    void ControlOnOffSound(bool isOn);
    // Whether the sound source is switched on (the settings' switch shows it).
    bool IsSoundOn() const;
    void SoundPause();
    void SoundPlay();
    // Spatial blend 1 (placed) or 0 (flat), at once.
    void ControlSpatialBlend(bool is3D);
    void ControlNoise(bool isActive);
    // Glides the pitch to targetValue at one unit per second.
    engine::Sequence ControlPitch(float targetValue);
    // Pitch down to 0.6, hold 1..1.5 s, up to 1.5, hold 0.5..1 s, again until stopped.
    engine::Sequence ActiveNoise();

protected:
    void Awake() override;
    void Update() override;

private:
    void SwapClip(const engine::Asset<engine::AudioClip>& to);
    engine::Asset<engine::AudioClip> melodyClip_;
};

}  // namespace duskhouse
