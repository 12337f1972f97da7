/*
 * Fills the notice's prepared slots with clauses, keeps the start button in step with them and
 * hands the final choices to the completion passed to InitPopup. InitPopup has to run first, since
 * it stores that completion and builds liveItems, the list the later steps walk. The start button
 * and the all-agree button both finish in EndedAndReturnState, the latter after a toast and a
 * short delay.
 */
#include "services/PermissionPopup.h"

#include "platform/core/Reflection.h"
#include "services/PermissionManager.h"

namespace duskhouse {

namespace Orbis::Content {

void PermissionPopup::InitPopup(const std::string& title, const std::string& allAgree,
                                const std::string& start, const std::vector<PermissionData>& clauses,
                                std::function<void(const std::vector<PermissionResultData>&)> completion) {
    // Dropping the old list keeps a repeated call from reporting clauses of an earlier one.
    liveItems.clear();
    auto* manager = PermissionManager::Instance();
    auto label = [&](engine::Text* t, const std::string& value) {
        if (!t) return;
        t->text = value;
        if (manager && manager->GetFont()) t->font = manager->GetFont();
    };
    label(textTitle.Get(), title);
    label(textAllAgree.Get(), allAgree);
    label(textStart.Get(), start);
    gameObject().SetActive(true);
    endedCallback = std::move(completion);
    for (size_t i = 0; i < items.size(); ++i) {
        PermissionItem* item = items[i].Get();
        if (!item) continue;
        if (i < clauses.size()) {
            item->InitItem(clauses[i], [this] { UpdateToggle(); });
            liveItems.push_back(items[i]);
        } else {
            // Surplus slots are hidden and stay out of liveItems: with five slots and two clauses,
            // only slots 0 and 1 count.
            item->gameObject().SetActive(false);
        }
    }
    // Three clauses leave scrolling off; a fourth turns it on.
    if (auto* s = scroll.Get()) s->SetEnabled(clauses.size() > 3);
    UpdateToggle();
}

void PermissionPopup::UpdateToggle() {
    bool all = true;
    // The &= does not short-circuit, so ConfirmItem runs on every live item even after one has
    // returned false. With no live items the button is enabled.
    for (auto& ref : liveItems)
        if (auto* item = ref.Get()) all &= item->ConfirmItem();
    if (auto* b = startButton.Get()) b->interactable = all;
}

void PermissionPopup::AgreeStart() {
    if (isEnded) return;
    EndedAndReturnState();
}

void PermissionPopup::AllAgree() {
    if (isEnded) return;
    std::vector<std::string> optional;
    for (auto& ref : liveItems) {
        auto* item = ref.Get();
        if (!item) continue;
        item->OnCheck();
        if (!item->GetPermissionData().compulsory) optional.push_back(item->GetPermissionData().text);
    }
    if (auto* manager = PermissionManager::Instance()) manager->OnToastAgree(optional);
    // Set before the wait, so another press of either button during the delay returns early.
    isEnded = true;
    StartSequence(EndAfterDelay());
}

engine::Sequence PermissionPopup::EndAfterDelay() {
    co_await engine::WaitRealSeconds{kAllAgreeDelaySeconds};
    EndedAndReturnState();
}

void PermissionPopup::ClosePopup() {
    OnClickCloseEvent.Invoke();
}

void PermissionPopup::EndedAndReturnState() {
    std::vector<PermissionResultData> choices;
    // Choices follow slot order, so clause 175 on and 192 off gives {175, true}, {192, false}.
    for (auto& ref : liveItems)
        if (auto* item = ref.Get())
            choices.push_back({item->GetPermissionData().pageIndex, item->CheckState()});
    if (endedCallback) endedCallback(choices);
}

}  // namespace Orbis::Content

using Orbis::Content::PermissionPopup;
DH_REGISTER_COMPONENT(PermissionPopup, engine::Component) {
    t.Field<&PermissionPopup::items>("items");
    t.Field<&PermissionPopup::startButton>("startButton");
    t.Field<&PermissionPopup::textTitle>("textTitle");
    t.Field<&PermissionPopup::textAllAgree>("textAllAgree");
    t.Field<&PermissionPopup::textStart>("textStart");
    t.Field<&PermissionPopup::scroll>("scroll");
    t.Field<&PermissionPopup::OnClickCloseEvent>("OnClickCloseEvent");
    t.Op<&PermissionPopup::UpdateToggle>("UpdateToggle");
    t.Op<&PermissionPopup::AgreeStart>("AgreeStart");
    t.Op<&PermissionPopup::AllAgree>("AllAgree");
    t.Op<&PermissionPopup::ClosePopup>("ClosePopup");
}

}  // namespace duskhouse
