// The two intro panels' animation-event operations.

#include "audio/SoundManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "world/StartShowUIController.h"
#include "world/StartShow_OpenEye.h"
#include "world/StartShow_Picture.h"

namespace duskhouse {

namespace {
// Without a SoundManager the sound is dropped silently, so the intro still runs on to its
// hand-overs.
void Play(SFX sfx, float volume) {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(sfx, volume, 1.0f, false);
}

// May return null, after a warning that names the panel's path; both EndShow methods test for that
// and then skip the hand-over.
StartShowUIController* Controller(const engine::Component& panel) {
    StartShowUIController* c = StartShowUIController::Instance();
    if (!c)
        engine::Log::Warning(panel.gameObject().Path() +
                             ": no StartShowUIController; the intro cannot go on");
    return c;
}
}  // namespace

void StartShow_Picture::PlayFlapPaperSound() {
    Play(SFX::FlapPaper, 1.0f);
}
void StartShow_Picture::PlayKnockingSound() {
    Play(SFX::Knocking, 1.0f);
}
void StartShow_Picture::PlayChildScreamSound() {
    Play(SFX::ChildScream, 0.3f);
}
void StartShow_Picture::PlayStartShowShortMusicSound() {
    Play(SFX::StartShowShortMusic, 0.4f);
}
void StartShow_Picture::EndShow() {
    // The panel does not hide itself here: EndPictureShow hides picturePanel and shows the next
    // one in the same call. With no controller the picture therefore stays up.
    if (StartShowUIController* c = Controller(*this)) c->EndPictureShow();
}

void StartShow_OpenEye::PlayStandSound() {
    Play(SFX::FootCarpet1, 1.0f);
}
void StartShow_OpenEye::PlayFoot1Sound() {
    Play(SFX::FootGround1, 1.0f);
}
void StartShow_OpenEye::PlayFoot2Sound() {
    Play(SFX::FootGround2, 1.0f);
}
void StartShow_OpenEye::PlayFemaleBreathing() {
    Play(SFX::FemaleBreathing, 0.1f);
}
void StartShow_OpenEye::EndShow() {
    // EndOpenEyePanel hides nothing, so the panel switches itself off, and does so even when no
    // controller is found. The component still exists after this, so Controller can read its path.
    gameObject().SetActive(false);
    if (StartShowUIController* c = Controller(*this)) c->EndOpenEyePanel();
}

// The strings are the names the operations are registered under, separate from the C++ names; data
// that calls an operation by name depends on them staying the same.
DH_REGISTER_COMPONENT(StartShow_Picture, engine::Component) {
    t.Op<&StartShow_Picture::PlayFlapPaperSound>("PlayFlapPaperSound");
    t.Op<&StartShow_Picture::PlayKnockingSound>("PlayKnockingSound");
    t.Op<&StartShow_Picture::PlayChildScreamSound>("PlayChildScreamSound");
    t.Op<&StartShow_Picture::PlayStartShowShortMusicSound>("PlayStartShowShortMusicSound");
    t.Op<&StartShow_Picture::EndShow>("EndShow");
}

DH_REGISTER_COMPONENT(StartShow_OpenEye, engine::Component) {
    t.Op<&StartShow_OpenEye::PlayStandSound>("PlayStandSound");
    t.Op<&StartShow_OpenEye::PlayFoot1Sound>("PlayFoot1Sound");
    t.Op<&StartShow_OpenEye::PlayFoot2Sound>("PlayFoot2Sound");
    t.Op<&StartShow_OpenEye::PlayFemaleBreathing>("PlayFemaleBreathing");
    t.Op<&StartShow_OpenEye::EndShow>("EndShow");
}

}  // namespace duskhouse
