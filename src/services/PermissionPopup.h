#pragma once
// The clause list of the notice with its all-agree and start buttons.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "services/PermissionItem.h"
#include "services/PermissionTypes.h"

namespace duskhouse {

namespace Orbis::Content {

class PermissionPopup : public engine::Component {
public:
    static constexpr float kAllAgreeDelaySeconds = 0.1f;

    std::vector<engine::Ref<PermissionItem>> items;  // the slots, in order
    engine::Ref<engine::Button> startButton;
    engine::Ref<engine::Text> textTitle;
    engine::Ref<engine::Text> textAllAgree;
    engine::Ref<engine::Text> textStart;  // optional
    engine::Ref<engine::ScrollRect> scroll;
    std::vector<engine::Ref<PermissionItem>> liveItems;
    std::function<void(const std::vector<PermissionResultData>&)> endedCallback;
    engine::CallbackList<> OnClickCloseEvent;
    bool isEnded = false;

    void InitPopup(const std::string& title, const std::string& allAgree, const std::string& start,
                   const std::vector<PermissionData>& clauses,
                   std::function<void(const std::vector<PermissionResultData>&)> completion);
    // The start button is usable exactly when every shown compulsory clause is on.
    void UpdateToggle();
    // Buttons.
    void AgreeStart();
    void AllAgree();
    void ClosePopup();
    void EndedAndReturnState();

private:
    engine::Sequence EndAfterDelay();
};

}  // namespace Orbis::Content

}  // namespace duskhouse
