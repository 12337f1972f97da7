#pragma once
// A door between rooms. Closed, a solid object blocks the doorway; the child walking
// into it opens it (with a sound, then the swing) unless it is locked, when it
// rattles. A one-way door opens on the first bump, locks itself behind, walks the
// child through on its own and shuts again; from then on it stays locked.

#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace engine {
class Animator;
class GameObject;
struct Collision2D;
}  // namespace engine

namespace duskhouse {

class Door : public engine::Component {
public:
    // Blocks the doorway; active at the end of a closing, inactive near the end of an opening.
    engine::Ref<engine::GameObject> collisionObject;
    // Bool "isOpen" and trigger "changeState".
    engine::Ref<engine::Animator> doorAnimator;
    bool isLock = false;
    // The next bump walks the child through, then the door closes and locks.
    bool autoClose = false;
    bool closeAtFirst = true;
    // An opening is running (set when it starts, cleared at the end of an ordinary
    // opening or when a closing starts).
    bool currentOpening = false;
    // Called on every bump by the child, before the lock test.
    engine::CallbackList<const engine::Collision2D*> onCollisionDoor;

    void Open() { Open(true); }
    // Ignored while an opening runs.
    void Open(bool playSound) { Open(playSound, false); }
    void Open(bool playSound, bool isContact);
    void Close() { Close(true); }
    void Close(bool playSound);
    // Shut at once: no sound, no wait before the doorway blocks.
    void CloseImmediate();
    void ControlIsLock(bool lock) { isLock = lock; }
    void ControlAutoClose(bool value) { autoClose = value; }
    void ControlActiveAutoClose(bool isActive) { autoClose = isActive; }
    engine::Vector3 GetDoorPos() const;
    // One-argument forms for callback lists (one operation name takes one argument kind).
    void OpenWithSound(bool playSound) { Open(playSound); }
    void CloseWithSound(bool playSound) { Close(playSound); }

    // Times of the sequences, seconds.
    static constexpr float kSwingDelay = 0.7f;   // sound to swing
    static constexpr float kClearDelay = 0.5f;   // swing to free doorway (ordinary)
    static constexpr float kOneWayClear = 0.3f;  // swing to free doorway (one-way)
    static constexpr float kBlockDelay = 0.2f;   // swing shut to blocking
    static constexpr float kWalkBeyond = 2.0f;   // units past the doorway

protected:
    void Awake() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

private:
    engine::Sequence OpenCor(bool playSound, bool isContact);
    engine::Sequence CloseCor(bool playSound);
    void SetOpenState(bool open);
    void SetBlocking(bool block);
};

}  // namespace duskhouse
