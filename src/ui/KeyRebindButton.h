#pragma once
// A settings row's key button: shows the key bound to its action; pressed, it waits
// for the next key (Escape gives up) and binds it. While it waits the popup's
// controls are switched off, so the key reaches only this button.

#include "core/KeyBindings.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace duskhouse {

class KeyRebindButton : public engine::Component {
public:
    BindAction action = BindAction::WalkUp;
    engine::Ref<engine::Text> keyLabel;
    // The group switched off while waiting (the popup's).
    engine::Ref<engine::CanvasGroup> group;

    void StartRebind();
    bool waiting() const { return waiting_; }
    void Refresh();

    void Update() override;
    void OnEnable() override { Refresh(); }
    void OnDisable() override;

private:
    void EndWait();
    bool waiting_ = false;
    uint64_t startedFrame_ = 0;
};

}  // namespace duskhouse
