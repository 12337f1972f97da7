#pragma once
// One map piece of the house. Its anchor is the point laid on the position a piece is
// created at; its rooms are the descendants named with "__" and a room number.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
}

namespace duskhouse {

class MusicBox;

class Map : public engine::Component {
public:
    std::vector<engine::Ref<MusicBox>> musicBoxs;  // handed to the music box controller in order
    std::string activeRooms;                       // room numbers separated by commas
    engine::Ref<engine::GameObject> createdPos;

    // The piece's position minus its anchor's (zero without an anchor).
    engine::Vector3 GetCreatedPos() const;
    // Activates the "__" rooms whose names hold one of activeRooms' numbers (two
    // digits at least) and deactivates the other "__" rooms; other objects are left.
    void ActiveRooms();

protected:
    void Start() override;
};

// The last piece of the house; the same as any other piece.
class Map_Final : public Map {};

}  // namespace duskhouse
