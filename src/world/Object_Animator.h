#pragma once
// Lets a callback list fire a trigger parameter on the animator of its own object.

#include <string>

#include "world/Object.h"

namespace engine {
class Animator;
}

namespace duskhouse {

class Object_Animator : public Object {
public:
    engine::Ref<engine::Animator> anim;

    void SetTrigger(std::string key);

protected:
    void Awake() override;
};

}  // namespace duskhouse
