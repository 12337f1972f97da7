// Forwarders that reach the child's flashlight, and the flashlight's ray target.

#include <gtest/gtest.h>

#include "platform/core/TweenPath.h"
#include "platform/physics/BoxCollider2D.h"
#include "player/PlayerTestWorld.h"
#include "services/EventLogManager.h"
#include "services/ServiceFakes.h"
#include "world/Object_ControlFlashLight.h"
#include "world/Object_RaycastTarget.h"
#include "world/Object_SendFunnelEvent.h"
#include "world/Object_TweenPath.h"

using namespace duskhouse;

using namespace playertest;

// The listener sits on Scare while the collider belongs to Picture, so a hit is judged by the
// layer of what the beam meets, not by whose collider it is.
TEST(ObjectRaycastTarget, CallsOnEveryFrameTheBeamLineHitsItsLayersOnly) {
    PlayerWorld w;
    w.MakePlayer();
    Transform& flash = w.held->transform();
    // Four units along the flashlight's up axis, well inside the reach of 10 that the last step
    // goes beyond.
    const Vector3 ahead = flash.position() + flash.up() * 4.0f;

    w.world.BeginConstruction();
    auto* scare = w.world.CreateObject("Scare");
    auto* target = scare->AddComponent<Object_RaycastTarget>();
    // A bit mask, not a layer number: 1 << 9 is 512 and matches SetLayer(9), while layer 8 would
    // need bit 256.
    target->checkMask = 1 << 9;
    int calls = 0;
    target->onRaycast.AddListener([&] { ++calls; });
    auto* picture = w.world.CreateObject("Picture");
    picture->SetLayer(9);
    picture->transform().SetPosition(ahead);
    picture->AddComponent<BoxCollider2D>()->size = {1, 1};
    w.world.EndConstruction();
    w.world.ActivateBuilt(scare);
    w.world.ActivateBuilt(picture);

    w.world.RunFrames(10);
    // Ten frames give ten calls, so the event repeats for as long as the beam rests on the
    // picture. The counter is never reset, and the later checks for 10 therefore mean no further
    // call.
    EXPECT_EQ(calls, 10);
    picture->SetLayer(8);  // not in the mask
    w.world.RunFrames(10);
    EXPECT_EQ(calls, 10);
    picture->SetLayer(9);
    // The layer is back in the mask, so only distance can keep the count still. The box is one
    // unit wide: even a corner turned to the beam is about 11 - 0.71 = 10.29 units away.
    picture->transform().SetPosition(flash.position() + flash.up() * 11.0f);  // past the 10 units
    w.world.RunFrames(10);
    EXPECT_EQ(calls, 10);
}

TEST(ObjectControlFlashLight, SetsTheChildsLevelWithItsFade) {
    PlayerWorld w;
    w.MakePlayer();
    auto* o = w.world.CreateObject("Switch");
    auto* c = o->AddComponent<Object_ControlFlashLight>();
    c->controlType = Player::FlashLightType::Strong;
    c->fadeTime = 0.5f;
    c->ControlFlashLight();
    const float start = w.beamLight->color.a;
    w.Seconds(0.25f);
    const float mid = w.beamLight->color.a;
    w.Seconds(0.5f);
    const float end = w.beamLight->color.a;
    EXPECT_NEAR(end, 0.3f, 1e-4);
    // If both levels were equal, the two bounds below would leave no room for a value between
    // them.
    EXPECT_NE(start, end);
    // Taking min and max keeps the check valid whether the fade brightens or dims the beam.
    EXPECT_GT(mid, std::min(start, end));  // still on its way half through the fade
    EXPECT_LT(mid, std::max(start, end));
}

TEST(ObjectSendFunnelEvent, ReportsItsStepThroughTheAnalyticsService) {
    PlayerWorld w;
    auto fakes = ServiceFakes::Install(w.world);
    w.managers->AddComponent<EventLogManager>();
    auto* o = w.world.CreateObject("Flashlight");
    auto* f = o->AddComponent<Object_SendFunnelEvent>();
    f->funnelType = FunnelEventType::gain_flash;
    f->SendFunnelEvent();
    ASSERT_EQ(fakes.analytics->events.size(), 1u);
    EXPECT_EQ(fakes.analytics->events[0].name, "gain_flash");
}

TEST(ObjectTweenPath, PlayRestartsThePathWhoseWaypointsMoveWithTheParent) {
    World world(Config());
    world.BeginConstruction();
    auto* piece = world.CreateObject("Piece");
    piece->transform().SetPosition({10, 0, 0});
    auto* frame = world.CreateObject("Frame", piece);
    auto* path = frame->AddComponent<TweenPath>();
    path->waypoints = {{0, 1, 0}, {2, 1, 0}};
    path->duration = 1.0f;
    auto* forwarder = frame->AddComponent<Object_TweenPath>();
    world.EndConstruction();
    world.ActivateBuilt(piece);

    forwarder->Play();
    world.RunFrames(70);
    // Waypoints are local to the parent: Piece stands at x = 10 and the last waypoint is (2, 1),
    // so the frame ends at (12, 1) in the world.
    EXPECT_NEAR(frame->transform().position().x, 12.0f, 1e-3);
    EXPECT_NEAR(frame->transform().position().y, 1.0f, 1e-3);
    forwarder->Play();  // killed and played again: it sets off once more
    world.RunFrames(10);
    EXPECT_TRUE(path->IsPlaying());
    EXPECT_LT(frame->transform().position().x, 12.0f);
}
