#pragma once
// On the intro's picture panel: the sounds its animation calls at its key moments,
// and the hand-over to the waking panel at its end.

#include "platform/core/Component.h"

namespace duskhouse {

class StartShow_Picture : public engine::Component {
public:
    void PlayFlapPaperSound();
    void PlayKnockingSound();
    void PlayChildScreamSound();
    void PlayStartShowShortMusicSound();
    void EndShow();
};

}  // namespace duskhouse
