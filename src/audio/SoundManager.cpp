/*
 * Turns sound names into playing audio through one looping music channel and a fixed pool of
 * effect channels, all added to the manager's own object. Awake has to run first, because it
 * builds the name-to-clip maps and the channels that the other methods use. An effect starts at
 * once on a channel picked from the pool. A smooth music change only records the wanted clip and
 * the start time, and Update then fades the old track and swaps the clip. The stored settings hold
 * the music volume, which is read again at each fade step and track start.
 */
#include "audio/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "core/SettingsKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

namespace duskhouse {

DH_REGISTER_COMPONENT(SoundManager, Singletone<SoundManager>) {
    t.Field<&SoundManager::audioSourceCount>("audioSourceCount");
    t.Field<&SoundManager::ChangingSpeed>("ChangingSpeed");
    t.Field<&SoundManager::sfxResourceTypes>("sfxResourceTypes");
    t.Field<&SoundManager::sfxResourceClips>("sfxResourceClips");
    t.Field<&SoundManager::bgmResourceTypes>("bgmResourceTypes");
    t.Field<&SoundManager::bgmResourceClips>("bgmResourceClips");
    // The integer forms are registered under the plain names, so a callback that calls "PlaySFX"
    // gets volume 1, pitch 1 and no loop. A number with no registered clip is ignored.
    t.Op<&SoundManager::PlaySFXByNumber>("PlaySFX");
    t.Op<&SoundManager::StopSFXByNumber>("StopSFX");
    t.Op<&SoundManager::ChangeBGMByNumber>("ChangeBGM");
    t.Op<&SoundManager::StopBGM>("StopBGM");
    t.Op<&SoundManager::ChangeBGMVolume>("ChangeBGMVolume");
    t.Op<&SoundManager::ChangeSFXVolume>("ChangeSFXVolume");
}

namespace {

// Volumes are 0..1; a stored value outside that (a hand-edited file) is clamped
// for use and left as stored.
float ClampVolume(float v) {
    // NaN needs its own test: every comparison with it is false, so std::clamp would hand it back
    // unchanged.
    return std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f);
}

float StoredVolume(const char* key) {
    float v = engine::GetSettings().GetFloat(key, 1.0f);
    float c = ClampVolume(v);
    // NaN also differs from itself, so a stored NaN is reported like any other bad value. A stored
    // 1.5 is used as 1.0.
    if (c != v)
        engine::Log::Once(std::string("volume-range:") + key, engine::LogLevel::Warning,
                          std::string("Stored ") + key + " " + std::to_string(v) +
                              " is outside 0..1; using " + std::to_string(c));
    return c;
}

// Clips compare by name: two loads of one sound are the same sound.
bool SameClip(const engine::AudioSource* channel, const engine::AudioClip& clip) {
    return channel->clip && channel->clip->name() == clip.name();
}

engine::AudioSource* AddChannel(engine::GameObject& owner, float volume, bool loop) {
    auto* s = owner.AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->Stop();
    s->loop = loop;
    s->volume = volume;
    // The clip field's name gets room for any clip name now, so handing a clip to
    // the channel later copies the name into place instead of allocating.
    AudioClipAsset roomy(nullptr, std::string(64, ' '));
    AudioClipAsset none;
    s->clip = roomy;
    // The empty asset has to go in last, so that the new channel starts without a clip.
    s->clip = none;
    return s;
}

}  // namespace

void SoundManager::Awake() {
    // An instance turned down here builds no maps and no channels, so its lookups find nothing.
    if (!AwakeSingletone()) return;
    size_t n = std::min(sfxResourceTypes.size(), sfxResourceClips.size());
    if (sfxResourceTypes.size() != sfxResourceClips.size())
        engine::Log::Warning("SoundManager on '" + gameObject().Path() + "': sfxResourceTypes has " +
                             std::to_string(sfxResourceTypes.size()) + " entries but sfxResourceClips " +
                             std::to_string(sfxResourceClips.size()) + "; the extra entries are ignored");
    // These pairs land behind any already in sfxResources, so on a duplicate name the earlier
    // entry is the one that reaches the map.
    for (size_t i = 0; i < n; ++i) sfxResources.push_back({sfxResourceTypes[i], sfxResourceClips[i]});
    size_t m = std::min(bgmResourceTypes.size(), bgmResourceClips.size());
    if (bgmResourceTypes.size() != bgmResourceClips.size())
        engine::Log::Warning("SoundManager on '" + gameObject().Path() + "': bgmResourceTypes has " +
                             std::to_string(bgmResourceTypes.size()) + " entries but bgmResourceClips " +
                             std::to_string(bgmResourceClips.size()) + "; the extra entries are ignored");
    for (size_t i = 0; i < m; ++i) bgmResources.push_back({bgmResourceTypes[i], bgmResourceClips[i]});

    // The first resource of a name wins.
    SFXs.reserve(static_cast<size_t>(kSFXCount));
    for (auto& r : sfxResources) SFXs.try_emplace(r.sfxType, r.audio);
    for (auto& r : bgmResources) BGMs.try_emplace(r.bgmType, r.audio);

    BGMsource = AddChannel(gameObject(), StoredVolume(SettingsKeys::volumeBGM), true);
    float sfxVolume = StoredVolume(SettingsKeys::volumeSFX);
    // A count of 0 or below still gives one channel, so effects can play whatever the scene data
    // says.
    int count = std::max(audioSourceCount, 1);
    SFXsource.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) SFXsource.push_back(AddChannel(gameObject(), sfxVolume, false));
    // The effects carry the game-over close-ups, which play over the faded house.
    for (auto& ref : SFXsource)
        if (auto* s = ref.Get()) s->ignoreListenerVolume = true;
}

void SoundManager::PlaySFX(SFX audioType, float volume, float pitch, bool loop) {
    auto it = SFXs.find(audioType);
    if (it == SFXs.end() || !it->second) return;
    engine::AudioSource* channel = GetEmptySource();
    if (!channel) return;
    // A reused channel still holds the settings of its last effect, so all of them are written
    // again before Play.
    channel->pitch = pitch;
    channel->loop = loop;
    channel->clip = it->second;
    channel->volume = volume;
    channel->Play();
}

// Matching goes by clip name, so two effects registered with like-named clips stop together.
void SoundManager::StopSFX(SFX audioType) {
    auto it = SFXs.find(audioType);
    if (it == SFXs.end() || !it->second) return;
    for (auto& ref : SFXsource)
        if (auto* channel = ref.Get(); channel && SameClip(channel, *it->second)) channel->Stop();
}

bool SoundManager::IsPlayingSFX(SFX audioType) const {
    auto it = SFXs.find(audioType);
    if (it == SFXs.end() || !it->second) return false;
    for (auto& ref : SFXsource)
        if (auto* channel = ref.Get(); channel && SameClip(channel, *it->second) && channel->isPlaying())
            return true;
    return false;
}

// An effect registered with an empty asset gives null, just like an unregistered one.
std::shared_ptr<engine::AudioClip> SoundManager::GetAudioClip(SFX sfx) const {
    auto it = SFXs.find(sfx);
    return it == SFXs.end() ? nullptr : it->second.shared();
}

// May return a channel that is still playing, whose sound the caller then cuts off. At 1.5 s of a
// 2 s clip the fraction is 0.75, which beats 0.5 s of a 1 s clip at 0.5, although both have 0.5 s
// left.
engine::AudioSource* SoundManager::GetEmptySource() const {
    if (SFXsource.empty()) return nullptr;
    for (auto& ref : SFXsource)
        if (auto* channel = ref.Get(); channel && !channel->isPlaying()) return channel;
    engine::AudioSource* best = nullptr;
    float bestFraction = 0.0f;
    for (auto& ref : SFXsource) {
        auto* channel = ref.Get();
        // A looping channel has no end to be near, so it is passed over here.
        if (!channel || channel->loop || !channel->clip) continue;
        float length = channel->clip->length();
        // Keeps the division below from running on a zero length.
        if (length <= 0) continue;
        float fraction = channel->time() / length;
        // The strict comparison keeps the earlier channel on a tie and never picks one still at
        // time 0.
        if (fraction > bestFraction) {
            bestFraction = fraction;
            best = channel;
        }
    }
    // Reached with no candidate when, for instance, every channel loops; the first one is then
    // given up even though it loops.
    return best ? best : SFXsource.front().Get();
}

void SoundManager::ChangeBGM(BGM audioType, bool isSmooth) {
    auto it = BGMs.find(audioType);
    if (it == BGMs.end() || !it->second || !BGMsource) return;
    if (it->second.shared() == changeClip) return;
    // Set as soon as the music is asked for, not when it starts. A different request during a fade
    // replaces it, so only the last track asked for is started.
    changeClip = it->second.shared();
    if (!isSmooth) {
        // An immediate change also ends a fade under way, so the fade does not start
        // the same track over again when it finishes.
        isChanging = false;
        BGMsource->volume = StoredBGMVolume();
        BGMsource->clip = it->second;
        BGMsource->Play();
        return;
    }
    // The old track plays on while Update fades it. The wait is the same when nothing is playing
    // yet.
    startTime = engine::Time::time();
    isChanging = true;
}

void SoundManager::Update() {
    if (!isChanging || !BGMsource) return;
    // A speed of 0 or below would fade forever and never start the new music.
    float t = ChangingSpeed > 0 ? (engine::Time::time() - startTime) * ChangingSpeed : 2.0f;
    // Read on every step, so a volume changed during the fade takes effect at once.
    float stored = StoredBGMVolume();
    // With ChangingSpeed 0.5, one second gives t = 0.5 and half the stored volume, and the swap
    // comes just after two seconds. At exactly t = 1 the channel is silent and the swap waits for
    // the next update.
    BGMsource->volume = t >= 1.0f ? 0.0f : stored * (1.0f - t);
    if (t > 1.0f) {
        isChanging = false;
        // The line above has just set the volume to 0, so it must be restored before the new track
        // plays.
        BGMsource->volume = stored;
        // changeClip is a bare clip pointer, so the asset is rebuilt here with the clip's own
        // name.
        BGMsource->clip = AudioClipAsset(changeClip, changeClip ? changeClip->name() : std::string());
        BGMsource->Play();
    }
}

void SoundManager::StopBGM() {
    if (BGMsource) BGMsource->Stop();
}

void SoundManager::ChangeBGMVolume(float volume) {
    // Clamped before storing, so this path writes only values in 0..1.
    volume = ClampVolume(volume);
    engine::GetSettings().SetFloat(SettingsKeys::volumeBGM, volume);
    if (BGMsource) BGMsource->volume = volume;
}

void SoundManager::ChangeSFXVolume(float volume) {
    volume = ClampVolume(volume);
    engine::GetSettings().SetFloat(SettingsKeys::volumeSFX, volume);
    // Effects already playing take this volume too, in place of the one given to PlaySFX.
    for (auto& ref : SFXsource)
        if (auto* channel = ref.Get()) channel->volume = volume;
}

bool SoundManager::IsOnBGM() const {
    auto& s = engine::GetSettings();
    // A volume not stored yet counts as on, in line with the default of 1 that StoredVolume uses.
    return !SettingsKeys::IsStored(s, SettingsKeys::volumeBGM) ||
           s.GetFloat(SettingsKeys::volumeBGM, 1.0f) > 0.0f;
}

bool SoundManager::IsOnSFX() const {
    auto& s = engine::GetSettings();
    return !SettingsKeys::IsStored(s, SettingsKeys::volumeSFX) ||
           s.GetFloat(SettingsKeys::volumeSFX, 1.0f) > 0.0f;
}

float SoundManager::StoredBGMVolume() const {
    return StoredVolume(SettingsKeys::volumeBGM);
}

}  // namespace duskhouse
