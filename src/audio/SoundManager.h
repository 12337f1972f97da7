#pragma once
// The one place the game plays its short effects and its music by name. Effects
// go fire-and-forget onto a small fixed set of channels on the manager's own
// object; music changes at once or after the old track has faded out.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "audio/SoundTypes.h"
#include "core/Singletone.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"

namespace duskhouse {

using AudioClipAsset = engine::Asset<engine::AudioClip>;

struct SFXResource {
    SFX sfxType = SFX::FootGround;
    AudioClipAsset audio;
};
struct BGMResource {
    BGM bgmType = BGM::Lobby;
    AudioClipAsset audio;
};

// Hash and equality on the enumeration's integer value.
struct SFXComparer {
    size_t operator()(SFX s) const { return static_cast<size_t>(static_cast<int32_t>(s)); }
    bool operator()(SFX a, SFX b) const { return a == b; }
};
struct BGMComparer {
    size_t operator()(BGM b) const { return static_cast<size_t>(static_cast<int32_t>(b)); }
    bool operator()(BGM a, BGM b) const { return a == b; }
};

class SoundManager : public Singletone<SoundManager> {
public:
    // Scene data.
    int audioSourceCount = 3;
    std::vector<SFXResource> sfxResources;
    std::vector<BGMResource> bgmResources;
    float ChangingSpeed = 1.0f;  // the music fade-out lasts 1 / ChangingSpeed seconds
    // Scene data writes the resource lists as parallel arrays (type i goes with clip
    // i); they are appended to sfxResources / bgmResources on creation.
    std::vector<SFX> sfxResourceTypes;
    std::vector<AudioClipAsset> sfxResourceClips;
    std::vector<BGM> bgmResourceTypes;
    std::vector<AudioClipAsset> bgmResourceClips;

    // Runtime.
    std::unordered_map<SFX, AudioClipAsset, SFXComparer, SFXComparer> SFXs;
    std::unordered_map<BGM, AudioClipAsset, BGMComparer, BGMComparer> BGMs;
    engine::Ref<engine::AudioSource> BGMsource;               // on the manager's own object
    std::vector<engine::Ref<engine::AudioSource>> SFXsource;  // audioSourceCount channels, same object
    std::shared_ptr<engine::AudioClip> changeClip;            // the music last asked for
    bool isChanging = false;
    float startTime = 0;

    // Plays the effect on a free channel (or the one nearest its end). The channel's
    // volume becomes `volume` itself, not scaled by the stored effect volume.
    // Unregistered names do nothing.
    void PlaySFX(SFX audioType, float volume = 1.0f, float pitch = 1.0f, bool loop = false);
    // Stops every channel whose clip has the registered clip's name.
    void StopSFX(SFX audioType);
    bool IsPlayingSFX(SFX audioType) const;
    // The registered clip, or null.
    std::shared_ptr<engine::AudioClip> GetAudioClip(SFX sfx) const;
    // The first idle channel; else the non-looping one furthest through its clip;
    // else the first.
    engine::AudioSource* GetEmptySource() const;

    // Asking for the music already asked for does nothing (even after StopBGM).
    void ChangeBGM(BGM audioType, bool isSmooth = true);
    void StopBGM();
    // Store the volume ("volumeBGM" / "volumeSFX") and apply it to the channels.
    void ChangeBGMVolume(float volume);
    void ChangeSFXVolume(float volume);
    // True unless the volume was stored as 0 (or below).
    bool IsOnBGM() const;
    bool IsOnSFX() const;

    // Operations for callback lists and animation events (integer arguments).
    void PlaySFXByNumber(int sfx) { PlaySFX(static_cast<SFX>(sfx)); }
    void StopSFXByNumber(int sfx) { StopSFX(static_cast<SFX>(sfx)); }
    void ChangeBGMByNumber(int bgm) { ChangeBGM(static_cast<BGM>(bgm)); }

    void Awake() override;
    void Update() override;

private:
    float StoredBGMVolume() const;
};

}  // namespace duskhouse
