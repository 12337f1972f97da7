#pragma once
// A light element that callback lists switch on and off as a whole object.

#include "world/Object.h"

namespace duskhouse {

class VisibleElement_Light;

class Object_Light : public Object {
public:
    engine::Ref<VisibleElement_Light> visibleLight;

protected:
    void Awake() override;
};

}  // namespace duskhouse
