#pragma once
// Hand prints slapped onto a surface one after another: two big hands, then the small
// prints in order, each with a hit, then onCompleted.

#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "world/Object.h"

namespace engine {
class GameObject;
}

namespace duskhouse {

class Object_StampHandMarks : public Object {
public:
    float invokeTime = 0.0f;  // seconds before the first hand
    engine::CallbackList<> onCompleted;
    engine::Ref<engine::GameObject> mainHandLeft;
    engine::Ref<engine::GameObject> mainHandRight;
    std::vector<engine::Ref<engine::GameObject>> handMarks;

    static constexpr float kMainHandGap = 0.5f;  // after each big hand
    static constexpr float kMarkGap = 0.1f;      // after each small print

    // Hides every print and starts the stamping (a second call runs alongside the first).
    void StartStampHandMarks();

protected:
    void Start() override;

private:
    void HideAll();
    engine::Sequence StampCor();
};

}  // namespace duskhouse
