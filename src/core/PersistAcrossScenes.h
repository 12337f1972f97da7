#pragma once
// Keeps its object (the managers used across scenes) alive over scene loads and keeps
// the screen awake while the game runs.

#include "platform/core/Component.h"

namespace duskhouse {

class PersistAcrossScenes : public engine::Component {
protected:
    void Awake() override;
    void Start() override;
};

}  // namespace duskhouse
