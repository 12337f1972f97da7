/*
 * Runs the opening show as one timed coroutine and then loads the title scene. Start launches the
 * sequence, and each step starts a tween and then waits for a fixed time of its own, since no
 * tween is awaited. Changing a fade's length therefore doesn't move the steps after it. The waits
 * alone add up to the 12.5 s that kShowSeconds states in the header, so the two must be changed
 * together.
 */
#include "ui/LogoUIController.h"

#include "audio/SoundManager.h"
#include "core/SceneNames.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Sequence.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/ui/UITweens.h"

namespace duskhouse {

using engine::Sequence;
using engine::WaitSeconds;

// The lambda captures nothing and takes the controller as a parameter, because a coroutine copies
// its parameters into its frame, while captures would die with the temporary lambda at the first
// wait.
void LogoUIController::Start() {
    StartSequence([](LogoUIController* self) -> Sequence {
        if (auto* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ShowFrameEye, 1, 1, false);
        engine::DOFade(self->logoImage.Get(), 1, 0.5f);
        co_await WaitSeconds{0.5f};
        engine::DOFade(self->warningText.Get(), 1, 0.5f);
        co_await WaitSeconds{2.5f};
        engine::DOFade(self->logoImage.Get(), 0, 0.5f);
        engine::DOFade(self->warningText.Get(), 0, 0.5f);
        // The fade-outs use the first 0.5 s of this wait, which leaves the screen empty for 1.5 s
        // before the ready panel appears.
        co_await WaitSeconds{2.0f};
        engine::DOFade(self->readyPanel.Get(), 1, 0.5f);
        co_await WaitSeconds{1.7f};
        // Round the corners the way the sound will: right top, right bottom, left bottom, left top.
        engine::Ref<engine::GameObject>* order[8] = {
            &self->sound_RightTop_Big,      &self->sound_RightTop_Small, &self->sound_RightBottom_Big,
            &self->sound_RightBottom_Small, &self->sound_LeftBottom_Big, &self->sound_LeftBottom_Small,
            &self->sound_LeftTop_Big,       &self->sound_LeftTop_Small};
        // Three rounds of eight steps make 23 waits of 0.2 s and a last one of 0.7 s, 5.3 s in
        // all. With 6.7 s before and 0.5 s after, that gives 12.5 s.
        for (int pass = 0; pass < 3; ++pass)
            for (int i = 0; i < 8; ++i) {
                // Even positions in the order hold the big marks and odd ones the small, so the
                // array must keep alternating.
                bool big = i % 2 == 0;
                if (auto* m = order[i]->Get()) {
                    // The punch is a share of the mark's own scale: a big mark at scale 2 gets
                    // 0.8. The same mark comes round again after 1.6 s, longer than its punch of 1
                    // s or 0.5 s, so the scale read here is the resting one.
                    engine::Vector3 s = m->transform().localScale();
                    float k = big ? 0.4f : 0.2f;
                    engine::Tweens().PunchScale(m->transform(), {s.x * k, s.y * k, s.z * k},
                                                big ? 1.0f : 0.5f, 1, 1);
                }
                // The wait lies outside the null check, so a missing mark leaves a gap but doesn't
                // shorten the show. The longer last wait lets the final small punch end before the
                // panel fades.
                co_await WaitSeconds{pass == 2 && i == 7 ? 0.7f : 0.2f};
            }
        engine::DOFade(self->readyPanel.Get(), 0, 0.5f);
        co_await WaitSeconds{0.5f};
        engine::World::Current().scenes().LoadScene(SceneNames::Title);
    }(this));
}

DH_REGISTER_COMPONENT(LogoUIController, Singletone<LogoUIController>) {
    t.Field<&LogoUIController::logoImage>("logoImage");
    t.Field<&LogoUIController::warningText>("warningText");
    t.Field<&LogoUIController::readyPanel>("readyPanel");
    t.Field<&LogoUIController::sound_LeftTop_Big>("sound_LeftTop_Big");
    t.Field<&LogoUIController::sound_LeftTop_Small>("sound_LeftTop_Small");
    t.Field<&LogoUIController::sound_LeftBottom_Big>("sound_LeftBottom_Big");
    t.Field<&LogoUIController::sound_LeftBottom_Small>("sound_LeftBottom_Small");
    t.Field<&LogoUIController::sound_RightTop_Big>("sound_RightTop_Big");
    t.Field<&LogoUIController::sound_RightTop_Small>("sound_RightTop_Small");
    t.Field<&LogoUIController::sound_RightBottom_Big>("sound_RightBottom_Big");
    t.Field<&LogoUIController::sound_RightBottom_Small>("sound_RightBottom_Small");
}

}  // namespace duskhouse
