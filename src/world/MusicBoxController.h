#pragma once
// The music boxes in the order the map pieces registered them; the first is the
// active one, every other is switched off.

#include <vector>

#include "core/Singletone.h"
#include "platform/core/Object.h"

namespace duskhouse {

class MusicBox;

class MusicBoxController : public Singletone<MusicBoxController> {
public:
    std::vector<engine::Ref<MusicBox>> musicBoxList;

    // Appends the box (once) and switches it on if it is the only one, off otherwise.
    void AddMusicBox(MusicBox* target);
    // Reaching the active box switches it off and the next one on; any other box: nothing.
    void RemoveMusicBox(MusicBox* target);
    // The child is on target's stretch of the way (it entered target's piece): every box
    // listed before it is dropped and target guides. A box not listed: nothing.
    void LeadFrom(MusicBox* target);
    // The box listed after `box`, or null.
    MusicBox* NextAfter(const MusicBox* box) const;
    // Destroys the music box component of every listed box (the objects stay) and empties the list.
    void DestroyAllMusicBox();
    // Takes the box off the list without switching anything.
    void DestroyMusicBox(MusicBox* target);
    // The active box, or null.
    MusicBox* ActiveMusicBox() const;
};

}  // namespace duskhouse
