/*
 * Turns a button press into a wait for one key, then stores that key as the action's binding.
 * StartRebind opens the wait and disables the group; Update polls the keys until one ends it, and
 * EndWait undoes both.
 */
#include "ui/KeyRebindButton.h"

#include "core/EventLibrary.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/input/InputScript.h"
#include "ui/LocalizationManager.h"
#include "ui/Translator.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;

void KeyRebindButton::Refresh() {
    // Leaves the prompt on the label while waiting; EndWait therefore clears waiting_ before it
    // calls Refresh.
    if (waiting_) return;
    if (auto* t = keyLabel.Get()) t->SetText(engine::KeyName(KeyBindings::Get(action)));
}

void KeyRebindButton::StartRebind() {
    waiting_ = true;
    startedFrame_ = engine::Time::frameCount();
    if (auto* t = keyLabel.Get()) {
        t->SetText(Translate("키입력대기"));
        UseLanguageFont(*t);
    }
    if (auto* g = group.Get()) g->interactable = false;
}

void KeyRebindButton::EndWait() {
    waiting_ = false;
    if (auto* g = group.Get()) g->interactable = true;
    Refresh();
}

void KeyRebindButton::OnDisable() {
    // Without this, hiding the row in mid-wait would leave the group not interactable.
    if (waiting_) EndWait();
}

void KeyRebindButton::Update() {
    // The Enter that pressed the button is not the key being chosen.
    if (!waiting_ || engine::Time::frameCount() == startedFrame_) return;
    using engine::Key;
    // Tested before the scan, so Escape cancels and can't be bound here.
    if (engine::Input::GetKeyDown(Key::Escape)) {
        EndWait();
        return;
    }
    // If several keys go down in one frame, the choosable one with the lowest number wins.
    for (uint32_t i = 0; i < static_cast<uint32_t>(Key::Count); ++i) {
        Key k = static_cast<Key>(i);
        if (!engine::Input::GetKeyDown(k) || !KeyBindings::IsChoosable(k)) continue;
        // Bound before EndWait, whose Refresh reads the binding back.
        KeyBindings::Set(action, k);
        EndWait();
        // The other rows may have swapped keys.
        for (auto* other : gameObject().parent()
                               ? gameObject().parent()->GetComponentsInChildren<KeyRebindButton>()
                               : std::vector<KeyRebindButton*>{})
            other->Refresh();
        return;
    }
}

DH_REGISTER_COMPONENT(KeyRebindButton, engine::Component) {
    t.Field<&KeyRebindButton::action>("action");
    t.Field<&KeyRebindButton::keyLabel>("keyLabel");
    t.Field<&KeyRebindButton::group>("group");
    t.Op<&KeyRebindButton::StartRebind>("StartRebind");
}

}  // namespace duskhouse
