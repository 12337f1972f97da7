#pragma once
// The short message strip under the notice ("You have agreed to ...").

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace duskhouse {

namespace Orbis::Content {

class PermissionToast : public engine::Component {
public:
    static constexpr float kShowSeconds = 2.175f;

    engine::Ref<engine::Text> text;
    engine::SequenceHandle toastEndedSequence;

    void OnToast(const std::string& message);

private:
    engine::Sequence HideLater();
};

}  // namespace Orbis::Content

}  // namespace duskhouse
