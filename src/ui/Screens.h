#pragma once
// What the title and in-game screens share: the back key (Escape, the phone's back
// button, the gamepad's B) closing popups or asking to quit, the click sound, the
// settings popup, going on to the next scene, and the purchase's loading cover.

#include <functional>
#include <initializer_list>

#include "platform/core/Object.h"

namespace duskhouse {

class IapManager;

namespace Screens {
// The back key of the title and in-game screens, tested every frame: nothing while the
// loading cover shows; else close the topmost popup; else open or close the quit popup.
void HandleBackKey();
void PlayClickSound();
void OpenSetting();
// Loads the first of the scenes that exists; false (logged) if none does.
bool LoadFirstExisting(std::initializer_list<const char*> scenes, const char* who);

// Opens or closes the "Loading" popup over the screen.
void ShowLoadingPanel(bool show);

// The screen's two handlers on the purchase manager's loading-cover notifications,
// removed again when the screen goes.
class LoadingCover {
public:
    LoadingCover() = default;
    LoadingCover(const LoadingCover&) = delete;
    LoadingCover& operator=(const LoadingCover&) = delete;
    ~LoadingCover();
    void Subscribe(std::function<void()> on, std::function<void()> off);

private:
    engine::Ref<IapManager> iap_;
    int onId_ = 0, offId_ = 0;
};

// The purchase's loading cover shows and hides over `Screen` while it is the current one.
template <class Screen>
void SubscribeLoadingCover(LoadingCover& cover) {
    cover.Subscribe(
        [] {
            if (auto* s = Screen::Instance()) s->ActiveLoadingPanel();
        },
        [] {
            if (auto* s = Screen::Instance()) s->InactiveLoadingPanel();
        });
}
}  // namespace Screens

}  // namespace duskhouse
