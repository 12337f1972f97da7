/*
 * Polls one sound each frame and, while it plays and captions are on, reports its caption to the
 * caption panel, which gets the hold time with every report.
 */
#include "ui/SoundCaption.h"

#include "audio/SoundManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "ui/CaptionPanel.h"

void SoundCaption::Awake() {
    // A chosen effect number keeps the object's own AudioSource from being picked up, since Update
    // prefers a source over sfx. Number 0 is a valid effect.
    if (!source && sfx < 0)
        if (auto* own = gameObject().GetComponent<engine::AudioSource>()) source.Reset(own);
}

void SoundCaption::Update() {
    CaptionPanel* panel = CaptionPanel::Instance();
    if (!panel || captionKey.empty()) return;
    if (engine::AudioSource* s = source.Get()) {
        if (!s->isPlaying() || s->mute) return;
        if (!CaptionPanel::CaptionsOn()) return;
        // A blend above 0.5 counts as positional; exactly 0.5 does not.
        panel->Report(this, captionKey, s->gameObject().transform().position(), s->spatialBlend > 0.5f,
                      holdSeconds);
        return;
    }
    if (sfx < 0) return;
    SoundManager* sm = SoundManager::Instance();
    if (!sm || !sm->IsPlayingSFX(static_cast<SFX>(sfx)) || !CaptionPanel::CaptionsOn()) return;
    panel->Report(this, captionKey, gameObject().transform().position(), false, holdSeconds);
}

DH_REGISTER_COMPONENT(SoundCaption, engine::Component) {
    t.Field<&SoundCaption::captionKey>("captionKey");
    t.Field<&SoundCaption::source>("source");
    t.Field<&SoundCaption::sfx>("sfx");
    t.Field<&SoundCaption::holdSeconds>("holdSeconds");
}
