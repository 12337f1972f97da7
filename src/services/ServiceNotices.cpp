/*
 * Opens the "SimpleNotice" popup with the given text, or writes the text to the log when there is
 * no popup controller.
 */
#include "services/ServiceNotices.h"

#include <any>

#include "platform/core/Log.h"
#include "ui/PopUp.h"

namespace duskhouse {

namespace ServiceNotices {

void OpenSimpleNotice(const std::string& text) {
    if (auto* popups = PopUpController::Instance()) {
        popups->OpenPopUp("SimpleNotice", std::any(text));
        return;
    }
    engine::Log::Info("SimpleNotice (no popups in this scene): " + text);
}

}  // namespace ServiceNotices

}  // namespace duskhouse
