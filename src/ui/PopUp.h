#pragma once
// Every dialog of the game is a popup: a panel over a dimmed backdrop that opens with
// a short scale-and-fade and closes with the reverse, on unscaled time (so it plays
// while the game is paused). PopUpController finds the popups under it and opens or
// closes them by id; a popup registered later lies above one registered earlier.

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "core/Singletone.h"
#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace duskhouse {

// What the button notice shows: message, button caption, whether the close button
// shows, and what its button does.
struct ButtonNoticeData {
    std::string contentString;
    std::string buttonString;
    bool activeCloseButton = false;
    std::function<void()> callback;
    ButtonNoticeData(std::string content, std::string button, bool closeButton, std::function<void()> cb)
        : contentString(std::move(content)),
          buttonString(std::move(button)),
          activeCloseButton(closeButton),
          callback(std::move(cb)) {}
};

class PopUp : public engine::Component {
public:
    engine::CallbackList<> onOpenEvent;
    // Code-side only: scene data cannot carry the data of an open.
    engine::CallbackList<std::any> onOpenEventWithData;
    engine::CallbackList<> onCloseEvent;
    engine::Ref<engine::GameObject> popUpTrans;
    engine::Ref<engine::CanvasGroup> popUpCanvas;
    engine::Ref<engine::Image> popUpBackImage;
    bool isVertical = false;
    std::string popUpId;
    bool isNowOpen = false;

    static constexpr float kBackdropAlpha = 0.7f;
    static constexpr float kDuration = 0.2f;

    virtual void OpenPopUp(const std::any& sendData);
    void OpenPopUpWithData(const std::any& sendData) { OpenPopUp(sendData); }
    virtual void ClosePopUp();
    // Scene-data forms (buttons).
    void Open() { OpenPopUp({}); }
    void Close() { ClosePopUp(); }

    // Whether this popup holds the game paused now: while any popup shows, play stops
    // (time scale 0) and the child takes no walking input.
    virtual bool HoldsPause() const { return isNowOpen; }
    // Brings the time scale in line with the popups after one opened or closed.
    void RefreshPause();

    engine::Vector3 CollapsedScale() const {
        return isVertical ? engine::Vector3{1, 0.4f, 1} : engine::Vector3{0.4f, 1, 1};
    }

protected:
    void Awake() override;
    void Start() override;
    // The base open and close animations.
    void BaseOpen();
    void BaseClose();
};

class PopUpController : public Singletone<PopUpController> {
public:
    // Popups by id, in registration (layer) order.
    std::vector<std::pair<std::string, engine::Ref<PopUp>>> popUpList;

    void OpenPopUp(const std::string& _popUpId);
    void OpenPopUp(const std::string& _popUpId, const std::any& _sendData);
    void ClosePopUp(const std::string& _popUpId);
    void OnOffPopUp(const std::string& _popUpId);
    bool IsNowOpen(const std::string& _popUpId) const;
    // Closes the topmost open popup; false if none is open.
    bool ClosePopUpLastLayer();
    void PlayClickSound();

    // Scene-data forms.
    void OpenPopUpById(const std::string& id) { OpenPopUp(id); }
    // Opens the simple notice with the translation of a key.
    void OpenNoticeKey(const std::string& key);

    PopUp* Find(const std::string& id) const;

    // Pauses the game (time scale 0) while any registered popup holds it, and lets it
    // run again when the last one lets go.
    void UpdatePause();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Register(engine::GameObject& object);
    bool pausing_ = false;
};

}  // namespace duskhouse
