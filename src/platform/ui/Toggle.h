#pragma once
// An on/off control. A click flips isOn and calls onValueChanged with the new value;
// `graphic` (the check mark) shows while on. SetIsOn notifies on a change; writing the
// field directly changes the state silently.

#include "platform/core/Callback.h"
#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Toggle : public Selectable {
public:
    bool isOn = false;
    Ref<Graphic> graphic;
    CallbackList<bool> onValueChanged;

    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value) { isOn = value; }
    void Submit() override;
    void OnPointerClick(const PointerEvent& e) override;
    void UpdateVisual() override;
};

}  // namespace engine
