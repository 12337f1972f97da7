#pragma once
// The game's small popups: the button notice, the loading cover ("Loading"), the quit
// question ("QuitGame"), the rate-us request ("RateUs") and the simple notice
// ("SimpleNotice").

#include "ui/PopUp.h"

namespace duskhouse {

class PopUp_ButtonNotice : public PopUp {
public:
    engine::Ref<engine::Text> contentText;
    engine::Ref<engine::Text> buttonText;
    engine::Ref<engine::GameObject> closeButton;
    std::function<void()> callback;
    bool isClicked = false;

    // Needs a ButtonNoticeData; anything else is refused with a log line.
    void OpenPopUp(const std::any& sendData) override;
    void ClickButton();
    void ClickClosePopUp();

protected:
    void Awake() override;
};

// The cover shown while a purchase or a restore runs: a fade only.
class PopUp_Loading : public PopUp {
public:
    void OpenPopUp(const std::any& sendData) override;
    void ClosePopUp() override;

protected:
    void Awake() override;
};

class PopUp_QuitGame : public PopUp {
public:
    bool isClicked = false;
    void OpenPopUp(const std::any& sendData) override;
    void ClosePopUp() override;
    // Quits the game at once.
    void ClickExit();
};

// Shown at most once per installation, on phones only.
class PopUp_RateUs : public PopUp {
public:
    bool isClicked = false;
    void OpenPopUp(const std::any& sendData) override;
    void ClosePopUp() override;
    // Closes, then opens the store page.
    void ClickRate();
};

class PopUp_SimpleNotice : public PopUp {
public:
    engine::Ref<engine::Text> contentText;
    bool isClicked = false;
    // The data is the message (a string); none gives an empty message.
    void OpenPopUp(const std::any& sendData) override;
    void ClosePopUp() override;

protected:
    void Awake() override;
};

}  // namespace duskhouse
