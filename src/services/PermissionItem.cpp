/*
 * Runs one line of the notice. InitItem fills it from a clause and shows it, OnToggle passes
 * changes to the owner's callback and the manager's message strip, and OnCheck locks it switched
 * on. ConfirmItem tells whether the line lets the notice go on.
 */
#include "services/PermissionItem.h"

#include "platform/core/Reflection.h"
#include "platform/device/Device.h"
#include "services/PermissionManager.h"

namespace duskhouse {

namespace Orbis::Content {

void PermissionItem::InitItem(const PermissionData& data, std::function<void()> callback) {
    permissionData = data;
    toggleCallback = std::move(callback);
    pageIndex = data.pageIndex;
    if (auto* label = text.Get()) {
        label->text = data.text;
        if (auto* manager = PermissionManager::Instance(); manager && manager->GetFont())
            label->font = manager->GetFont();
    }
    gameObject().SetActive(true);
}

void PermissionItem::OnToggle(bool isOn) {
    if (!gameObject().activeInHierarchy() || endedState) return;
    // The callback hears of compulsory clauses too; only optional ones go on to show a message.
    if (toggleCallback) toggleCallback();
    if (permissionData.compulsory) return;
    auto* manager = PermissionManager::Instance();
    if (!manager) return;
    if (isOn)
        manager->OnToastAgree({permissionData.text});
    else
        manager->OnToastDisagree(permissionData.text);
}

void PermissionItem::OnMoveDetail() {
    engine::Device::OpenURL(permissionData.pageUrl);
}

void PermissionItem::OnCheck() {
    endedState = true;
    if (auto* t = toggle.Get()) {
        // Switched on without notifying, so locking does not run OnToggle; endedState would stop
        // it as well.
        t->SetIsOnWithoutNotify(true);
        t->interactable = false;
    }
    if (auto* mark = check.Get()) mark->SetActive(true);
}

bool PermissionItem::ConfirmItem() const {
    // Looks at the item's own active flag: an item under a hidden parent is still checked.
    if (!gameObject().activeSelf() || !permissionData.compulsory) return true;
    return CheckState();
}

bool PermissionItem::CheckState() const {
    auto* t = toggle.Get();
    // A missing toggle counts as off.
    return t && t->isOn;
}

}  // namespace Orbis::Content

using Orbis::Content::PermissionItem;
DH_REGISTER_COMPONENT(PermissionItem, engine::Component) {
    t.Field<&PermissionItem::text>("text");
    t.Field<&PermissionItem::toggle>("toggle");
    t.Field<&PermissionItem::check>("check");
    t.Op<&PermissionItem::OnToggle>("OnToggle");
    t.Op<&PermissionItem::OnMoveDetail>("OnMoveDetail");
    t.Op<&PermissionItem::OnCheck>("OnCheck");
}

}  // namespace duskhouse
