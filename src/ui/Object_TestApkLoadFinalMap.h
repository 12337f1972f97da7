#pragma once
// Goes straight to the last map (a test build's shortcut, called from a callback list):
// fades the in-game screen out first when there is one.

#include "platform/core/Component.h"

namespace duskhouse {

class Object_TestApkLoadFinalMap : public engine::Component {
public:
    void TmpLoadFinalMap();
};

}  // namespace duskhouse
