#pragma once
// A path animation set in scene data: moves its object through waypoints given in its
// parent's space (so a piece can be placed anywhere), the whole path in `duration`.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Tween.h"

namespace engine {

class TweenPath : public Component {
public:
    std::vector<Vector3> waypoints;  // in the parent's space (world for a root object)
    float duration = 1.0f;           // seconds of game time
    Ease ease = Ease::Linear;
    PathType pathType = PathType::Linear;
    int loops = 1;  // -1 loops forever
    LoopType loopType = LoopType::Restart;
    bool autoPlay = false;  // play whenever the object becomes active

    // Starts the path from where the object stands now.
    void Play();
    // Stops it where it is.
    void Kill();
    bool IsPlaying() const { return tween_ && tween_->IsPlaying(); }

protected:
    void OnEnable() override;
    void OnDisable() override { Kill(); }

private:
    TweenPtr tween_;
};

}  // namespace engine
