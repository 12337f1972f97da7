#pragma once
// The settings popup ("Setting"). While it is open the game is paused (time scale 0).
// It switches shadows, restores purchases, switches the music box and sets the
// flashlight's strength, and shows the phone or the desktop layout. The desktop
// layout adds music and effect volumes, the language, the display mode, brightness,
// captions and the walking and flashlight keys.
//
// It never sets isNowOpen, so the back key does not close it: its own close button
// (or Escape through that button's isCancel focus) does.

#include <vector>

#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "ui/PopUp.h"

namespace duskhouse {

class PopUp_Setting : public PopUp {
public:
    engine::Ref<engine::GameObject> mobilePlatformPanel;
    engine::Ref<engine::GameObject> pcPlatformPanel;
    engine::Ref<engine::Text> activeShadowSettingText_mobile;
    engine::Ref<engine::Text> activeShadowSettingText_pc;
    // The row labels beside the shadow switch: they say the state ("Shadows: On"), as
    // the switch's own label says what a press does.
    engine::Ref<engine::Text> shadowStateText_mobile;
    engine::Ref<engine::Text> shadowStateText_pc;
    // Marks on the music box's on and off buttons (one per layout); the current state's
    // mark shows.
    std::vector<engine::Ref<engine::Graphic>> musicBoxOnMarks;
    std::vector<engine::Ref<engine::Graphic>> musicBoxOffMarks;
    // Marks on the flashlight's level buttons (one per layout): the current level's
    // shows; both blinking levels count as Flicker.
    std::vector<engine::Ref<engine::Graphic>> flashBlinkMarks;
    std::vector<engine::Ref<engine::Graphic>> flashWeakMarks;
    std::vector<engine::Ref<engine::Graphic>> flashMiddleMarks;
    std::vector<engine::Ref<engine::Graphic>> flashStrongMarks;
    bool isClicked = false;

    // Desktop layout (scene data; any may be empty).
    engine::Ref<engine::Slider> musicSlider;
    engine::Ref<engine::Slider> effectsSlider;
    engine::Ref<engine::Slider> brightnessSlider;
    engine::Ref<engine::Toggle> fullscreenToggle;
    engine::Ref<engine::Toggle> captionsToggle;
    // One mark per language (LanguageType order); the chosen one is shown full.
    std::vector<engine::Ref<engine::Graphic>> languageMarks;

    void OpenPopUp(const std::any& sendData) override;
    void ClosePopUp() override;
    // Not "open" for the back key, but the game is paused while it shows.
    bool HoldsPause() const override { return shown_; }

    void ClickShadowSetting();
    void ClickRestore();
    void ClickMusicboxOnOff(bool isOn);
    void ClickFlashStrong();
    void ClickFlashMiddle();
    void ClickFlashWeak();
    void ClickFlashBlink();
    void UpdateShadowSettingText();

    // Desktop controls (slider and toggle callbacks, language buttons).
    void SetMusicVolume(float volume);
    void SetEffectsVolume(float volume);
    void ChooseLanguage(int language);
    void SetFullscreen(bool fullscreen);
    void SetBrightness(float value);
    void SetCaptions(bool on);

    // On the desktop, Escape closes this popup through its close button; true while it
    // shows there, and in the frame it closed, so the screen's back key leaves it alone.
    bool HoldsBackKey() const;

protected:
    void Awake() override;

private:
    // Puts the desktop controls at the stored values without notifying.
    void SyncControls();
    void MarkLanguage();
    void MarkMusicBox();
    void MarkFlash();
    void SetFlash(int type);
    uint64_t closedFrame_ = 0;
    bool shown_ = false;
};

}  // namespace duskhouse
