#pragma once
#include <string>

#include "platform/core/Component.h"

namespace duskhouse {

// World-side forwarders to the in-game screen (called from trigger callback lists).
class Object_ControlGuidePanel : public engine::Component {
public:
    void ControlActiveGuidePanel(bool isActive);
    void ControlActiveGuidePanelFadeDir(bool isActive);
    void SetText(const std::string& textKey);
    void ActiveDurationGuidePanel(const std::string& targetString);
};

}  // namespace duskhouse
