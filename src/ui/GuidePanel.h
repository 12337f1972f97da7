#pragma once
// The hint line at the bottom of the play screen, the tab switcher and the press
// feedback of buttons.

#include <functional>
#include <string>
#include <vector>

#include "core/EventLibrary.h"
#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace duskhouse {

// Shows a translated hint; while idle its text breathes with the music box, more
// opaque the louder the music box plays.
class GuidePanel : public engine::Component {
public:
    float maxAlpha = 0.9f;
    float minAlpha = 0.3f;
    float activeDuration = 5.0f;  // seconds a timed hint stays (game time)
    engine::Ref<engine::CanvasGroup> guidePanelCanvasGruop;
    engine::Ref<engine::Graphic> guideText;
    engine::Ref<engine::Text> text;
    bool isFadeDir = false;
    engine::SequenceHandle activeDurationCor;

    void SetText(const std::string& textKey);
    void ControlActiveGuidePanel(bool isActive);
    void ControlActiveFadeDir(bool isActive) { isFadeDir = isActive; }
    void ActiveDuration(const std::string& targetString);

    void Update() override;
    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The key shown, so a live language switch can show it again in the new language.
    std::string shownKey_;
    bool listening_ = false;
};

class TapButton : public engine::Component {
public:
    engine::CallbackList<> onActive;
    engine::CallbackList<> onInactive;
    void ControlActiveTap(bool _isActive) { (_isActive ? onActive : onInactive).Invoke(); }
};

// One of several panels shown, with the matching tab button highlighted.
class TapController : public engine::Component {
public:
    engine::CallbackList<int> onChangeTap;
    std::vector<engine::Ref<TapButton>> tapButtonList;
    std::vector<engine::Ref<engine::GameObject>> tapPanelList;
    int nowTapIndex = -1;
    int startTapIndex = 0;
    bool isInitOnEnable = false;
    bool isInitOnStart = false;
    bool isMaintainIndexOnUpdate = false;
    bool isPossibleReselect = false;
    bool isExcutedStart = false;
    int isOnEnableWithTapIndex = -1;

    void ClickTap(int _tapIndex) { UpdateTapPanel(_tapIndex, false); }
    // Selects a tab; true if the selection changed.
    bool UpdateTapPanel(int _setIndex, bool _forceUpdate);
    void OnEnableWithTapIndex(int tapIndex) { isOnEnableWithTapIndex = tapIndex; }
    void UpdateStartTapPanel() { UpdateTapPanel(startTapIndex, false); }
    void UpdateStartTapIndex(int index) { startTapIndex = index; }
    void ChangeNowTapIndex(int tapIndex) { nowTapIndex = tapIndex; }
    int NowTapIndex() const { return nowTapIndex; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowPanel(size_t index, bool show);
};

// Shrinks a pressable element a little while it is held (unscaled time, so it works
// while the game is paused).
class ControlScaleOnClick : public engine::Component {
public:
    engine::Ref<engine::GameObject> targetTrans;
    bool firstScaleIsOne = false;
    float punchScale = 0.95f;
    engine::Vector3 firstScale{1, 1, 1};
    bool isActivePunchScale = true;

    void ControlActivePunchScale(bool active);
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnPointerExit(const engine::PointerEvent& e) override;
    void OnPointerClick(const engine::PointerEvent& e) override;

protected:
    void Awake() override;

private:
    void ScaleTo(engine::Vector3 s);
};

}  // namespace duskhouse
