#pragma once
// Lets a callback list restart the path animation on its own object.

#include "world/Object.h"

namespace engine {
class TweenPath;
}

namespace duskhouse {

class Object_TweenPath : public Object {
public:
    engine::Ref<engine::TweenPath> tweenPath;

    // Stops the path animation and plays it again from where the object stands.
    void Play();

protected:
    void Awake() override;
};

}  // namespace duskhouse
