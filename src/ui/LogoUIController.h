#pragma once
// The logo show, the first scene: the logo, the warning text and the sound going
// round the corners, 12.5 s, then the title. A singleton of its own type.

#include "core/Singletone.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace duskhouse {

class LogoUIController : public Singletone<LogoUIController> {
public:
    engine::Ref<engine::Image> logoImage;
    engine::Ref<engine::Text> warningText;
    engine::Ref<engine::CanvasGroup> readyPanel;
    engine::Ref<engine::GameObject> sound_LeftTop_Big, sound_LeftTop_Small, sound_LeftBottom_Big,
        sound_LeftBottom_Small, sound_RightTop_Big, sound_RightTop_Small, sound_RightBottom_Big,
        sound_RightBottom_Small;

    // The show: 12.5 s, then "Title".
    static constexpr float kShowSeconds = 12.5f;

protected:
    void Start() override;
};

}  // namespace duskhouse
