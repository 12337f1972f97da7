#pragma once
// The music boxes in the order the map pieces registered them; the first is the
// active one, every other is switched off.

#include <vector>

#include "core/Singletone.h"
#include "platform/core/Math.h"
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
    // Destroys the music box component of every listed box (the objects stay) and empties
    // the list. It is the revive's: the next box to guide settles on the child first.
    void DestroyAllMusicBox();
    // Whether the boxes listed since the last DestroyAllMusicBox still have to settle.
    bool SettlePending() const { return settlePending_; }
    // The child stands at `childPos` (after a revive): the box to guide is the one
    // nearest it along the way, or the one after it if the child is already past that
    // one (nearer the next box than the box itself is); the boxes before it are dropped.
    // With the last box more than a step behind the child (against `facing`, the way the
    // revive set it down), every box is dropped and the melody rests.
    void LeadFromChild(engine::Vector3 childPos, engine::Vector3 facing);
    // Takes the box off the list without switching anything.
    void DestroyMusicBox(MusicBox* target);
    // The active box, or null.
    MusicBox* ActiveMusicBox() const;

private:
    bool settlePending_ = false;
};

}  // namespace duskhouse
