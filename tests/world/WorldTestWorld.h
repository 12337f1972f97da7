#pragma once
// The child's headless world plus what the doors and props need: a solid child,
// door and prop sounds on the sound manager, and doors built as the scenes build them.

#include <initializer_list>
#include <string>

#include "../player/PlayerTestWorld.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "world/Door.h"

using namespace duskhouse;

namespace worldtest {

using namespace playertest;

// Door parameters and no transitions: the test reads what the door asked for.
inline constexpr const char* kDoorController = R"({
  "parameters": [{"name": "isOpen", "type": "bool"}, {"name": "changeState", "type": "trigger"}],
  "states": [{"name": "Idle"}]
})";

inline Asset<AnimatorController> Controller(const char* text, const char* name) {
    std::string error;
    auto c = AnimatorController::Parse(text, name, &error);
    EXPECT_TRUE(c) << error;
    return Asset<AnimatorController>(c, name);
}

class PropWorld : public PlayerWorld {
public:
    PropWorld() {
        AddSounds({SFX::OpenDoor, SFX::CloseDoor, SFX::LockDoor, SFX::HandHit, SFX::FlapPaper, SFX::Knocking,
                   SFX::ChildScream, SFX::StartShowShortMusic, SFX::FemaleBreathing});
    }

    // Short clips, so "playing" means "started within the last few frames".
    void AddSounds(std::initializer_list<SFX> sounds) {
        for (SFX s : sounds) {
            const std::string name(SFXName(s));
            sound->SFXs[s] = AudioClipAsset(audiotest::Tone(name, 0.05), name);
        }
    }

    // The child with a body that doors stop, standing at `pos`.
    Player* MakeSolidChild(Vector3 pos) {
        MakePlayer();
        auto* body = child->AddComponent<Rigidbody2D>();
        body->freezeRotation = true;
        child->AddComponent<CircleCollider2D>()->radius = 0.22f;
        body->SetPosition(pos);
        child->transform().SetPosition(pos);
        world.Frame();
        return player;
    }

    struct DoorParts {
        Door* door = nullptr;
        GameObject* blocker = nullptr;
        Animator* anim = nullptr;
    };
    // A door across the x axis at `pos`, 1.2 units wide; its blocker is a static box
    // under the door's body, so the door hears the child's bumps.
    DoorParts MakeDoor(Vector3 pos, bool isLock, bool autoClose, bool withBlocker = true,
                       bool withAnimator = true) {
        world.BeginConstruction();
        auto* root = world.CreateObject("Door");
        root->transform().SetPosition(pos);
        root->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
        DoorParts parts;
        if (withAnimator) {
            parts.anim = root->AddComponent<Animator>();
            parts.anim->controller = Controller(kDoorController, "door-bare");
        }
        if (withBlocker) {
            parts.blocker = world.CreateObject("Collision", root);
            parts.blocker->AddComponent<BoxCollider2D>()->size = {1.2f, 0.2f};
        }
        parts.door = root->AddComponent<Door>();
        parts.door->collisionObject = parts.blocker;
        parts.door->doorAnimator = parts.anim;
        parts.door->isLock = isLock;
        parts.door->autoClose = autoClose;
        world.EndConstruction();
        world.ActivateBuilt(root);
        return parts;
    }

    // Runs frames until `done` holds or `seconds` pass; the time it took.
    template <class F>
    double RunUntil(F done, float seconds) {
        const double start = world.time().time;
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) world.Frame();
        return world.time().time - start;
    }
};

}  // namespace worldtest
