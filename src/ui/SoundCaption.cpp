#include "ui/SoundCaption.h"

#include "audio/SoundManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "ui/CaptionPanel.h"

namespace duskhouse {

void SoundCaption::Awake() {
    // A chosen effect number keeps the object's own AudioSource from being picked up, since Update
    // prefers a source over sfx. Number 0 is a valid effect.
    if (!source && sfx < 0)
        if (auto* own = gameObject().GetComponent<engine::AudioSource>()) source.Reset(own);
}

namespace {

// The hold keeps a short sound (a step, a knock) readable after it ends. A longer
// sound's line ends with it: its ending can be the cue (the Baby's song stopping).
float HoldFor(const engine::AudioClip* clip, bool loop, float holdSeconds) {
    return clip && !loop && clip->length() < holdSeconds ? holdSeconds : 0.0f;
}

}  // namespace

void SoundCaption::Update() {
    CaptionPanel* panel = CaptionPanel::Instance();
    if (!panel || captionKey.empty()) return;
    if (engine::AudioSource* s = source.Get()) {
        if (!s->isPlaying() || s->mute) return;
        if (!CaptionPanel::CaptionsOn()) return;
        panel->Report(this, captionKey, s->gameObject().transform().position(), s->spatialBlend > 0.5f,
                      HoldFor(s->clip.get(), s->loop, holdSeconds));
        return;
    }
    if (sfx < 0) return;
    SoundManager* sm = SoundManager::Instance();
    if (!sm || !sm->IsPlayingSFX(static_cast<SFX>(sfx)) || !CaptionPanel::CaptionsOn()) return;
    const auto clip = sm->GetAudioClip(static_cast<SFX>(sfx));
    panel->Report(this, captionKey, gameObject().transform().position(), false,
                  HoldFor(clip.get(), false, holdSeconds));
}

DH_REGISTER_COMPONENT(SoundCaption, engine::Component) {
    t.Field<&SoundCaption::captionKey>("captionKey");
    t.Field<&SoundCaption::source>("source");
    t.Field<&SoundCaption::sfx>("sfx");
    t.Field<&SoundCaption::holdSeconds>("holdSeconds");
}

}  // namespace duskhouse
