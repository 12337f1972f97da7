/*
 * Shows one message at a time and hides it after kShowSeconds; a new message replaces the text and
 * restarts the countdown.
 */
#include "services/PermissionToast.h"

#include "platform/core/Reflection.h"
#include "services/PermissionManager.h"

namespace duskhouse {

namespace Orbis::Content {

void PermissionToast::OnToast(const std::string& message) {
    if (auto* label = text.Get()) {
        label->text = message;
        if (auto* manager = PermissionManager::Instance(); manager && manager->GetFont())
            label->font = manager->GetFont();
    }
    // Hidden and shown again so that its appearance starts over.
    gameObject().SetActive(false);
    gameObject().SetActive(true);
    // The earlier countdown would otherwise hide the new message too soon: one shown 1 second
    // after the last would vanish after 1.175 seconds instead of 2.175.
    if (toastEndedSequence.valid()) StopSequence(toastEndedSequence);
    toastEndedSequence = StartSequence(HideLater());
}

engine::Sequence PermissionToast::HideLater() {
    co_await engine::WaitRealSeconds{kShowSeconds};
    gameObject().SetActive(false);
}

}  // namespace Orbis::Content

using Orbis::Content::PermissionToast;
DH_REGISTER_COMPONENT(PermissionToast, engine::Component) {
    t.Field<&PermissionToast::text>("text");
}

}  // namespace duskhouse
