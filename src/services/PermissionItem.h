#pragma once
// One clause line of the notice: a toggle, its label and a link to the clause's page.

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/PermissionTypes.h"

namespace duskhouse {

namespace Orbis::Content {

class PermissionItem : public engine::Component {
public:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::GameObject> check;  // optional check mark shown once locked
    int pageIndex = 0;
    std::function<void()> toggleCallback;
    PermissionData permissionData;
    bool endedState = false;  // locked

    void InitItem(const PermissionData& data, std::function<void()> callback);
    // The toggle's change (bound to its onValueChanged).
    void OnToggle(bool isOn);
    // The link button: opens the clause's page (http and https only).
    void OnMoveDetail();
    // Locks the item switched on.
    void OnCheck();
    // True when the item lets the notice go on: optional, hidden, or toggled on.
    bool ConfirmItem() const;
    bool CheckState() const;
    const PermissionData& GetPermissionData() const { return permissionData; }
};

}  // namespace Orbis::Content

}  // namespace duskhouse
