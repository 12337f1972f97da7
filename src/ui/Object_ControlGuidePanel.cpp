/*
 * Passes guide panel calls from objects in the world on to the in-game screen, which does the
 * work. Each operation looks the screen up at the moment of the call, so the component keeps no
 * state and does nothing but log when there is no screen.
 */
#include "ui/Object_ControlGuidePanel.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "ui/InGameUIController.h"

namespace duskhouse {

namespace {
// Returns null when no in-game screen exists, so callers must test the result. The operation's
// name is part of the log key, which gives one warning per operation rather than one per call.
InGameUIController* InGame(const char* op) {
    InGameUIController* c = InGameUIController::Instance();
    if (!c)
        engine::Log::Once(std::string("no-ingame-ui:") + op, engine::LogLevel::Warning,
                          std::string("Object_ControlGuidePanel.") + op + ": no in-game screen");
    return c;
}
}  // namespace

void Object_ControlGuidePanel::ControlActiveGuidePanel(bool isActive) {
    if (auto* c = InGame("ControlActiveGuidePanel")) c->ControlActiveGuidePanel(isActive);
}
void Object_ControlGuidePanel::ControlActiveGuidePanelFadeDir(bool isActive) {
    if (auto* c = InGame("ControlActiveGuidePanelFadeDir")) c->ControlActiveGuidePanelFadeDir(isActive);
}
void Object_ControlGuidePanel::SetText(const std::string& textKey) {
    // The screen's method has a different name here, SetTextGuidePanel; the other three forward to
    // a method of their own name.
    if (auto* c = InGame("SetText")) c->SetTextGuidePanel(textKey);
}
void Object_ControlGuidePanel::ActiveDurationGuidePanel(const std::string& targetString) {
    if (auto* c = InGame("ActiveDurationGuidePanel")) c->ActiveDurationGuidePanel(targetString);
}

DH_REGISTER_COMPONENT(Object_ControlGuidePanel, engine::Component) {
    t.Op<&Object_ControlGuidePanel::ControlActiveGuidePanel>("ControlActiveGuidePanel");
    t.Op<&Object_ControlGuidePanel::ControlActiveGuidePanelFadeDir>("ControlActiveGuidePanelFadeDir");
    t.Op<&Object_ControlGuidePanel::SetText>("SetText");
    t.Op<&Object_ControlGuidePanel::ActiveDurationGuidePanel>("ActiveDurationGuidePanel");
}

}  // namespace duskhouse
