// The event props and doors at rest: one headless frame of a piece with the child,
// its floor and walls (arg 0), and of the same piece with 100 idle props and 20
// closed doors in it (arg 1). The difference is what the props cost each frame.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "world/EventPropFlags.h"

using namespace duskhouse;

using namespace engine;

namespace {

// Each prop as scene data; "$" is the copy's own root name, "@" its position.
const char* const kProps[] = {
    R"({"name":"$","position":@,"components":[{"type":"Animator","controller":"FishBowl"},
       {"type":"Object_FishBowl","fishBowlAni":"$","fishAni":"$/Fish","inactiveInDrop":["$/Pebbles"]}],
       "children":[{"name":"Water","active":false,"components":[{"type":"SpriteRenderer","sprite":"fishbowl_broken"}]},
       {"name":"Glass","components":[{"type":"SpriteRenderer","sprite":"fishbowl"}]},{"name":"Pebbles"},
       {"name":"Fish","components":[{"type":"Animator","controller":"Fish"}],
        "children":[{"name":"Body","components":[{"type":"SpriteRenderer","sprite":"fish"}]}]}]})",
    R"({"name":"$","position":@,"components":[{"type":"Animator","controller":"Frame"},{"type":"Object_Frame","frameAni":"$"}],
       "children":[{"name":"Picture","components":[{"type":"SpriteRenderer","sprite":"frame_wall"}]}]})",
    R"({"name":"$","position":@,"components":[{"type":"Animator","controller":"TV"},
       {"type":"Object_TV","tvAni":"$","tvSound":["$/Noise"]}],
       "children":[{"name":"Set","components":[{"type":"SpriteRenderer","sprite":"tv"}]},
       {"name":"Noise","components":[{"type":"AudioSource","clip":"TVNoise","loop":true,"playOnAwake":true}]},
       {"name":"Glow","active":false,"components":[{"type":"Light2D","lightType":0,"outerRadius":2}]}]})",
    R"({"name":"$","position":@,"components":[{"type":"Animator","controller":"Fireplace"},
       {"type":"Object_Fireplace","fireLight":"$/Light","fireSound":["$/Crackle"],"fireplaceAni":"$"}],
       "children":[{"name":"Flames","components":[{"type":"SpriteRenderer","sprite":"fire_out"}]},
       {"name":"Light","components":[{"type":"VisibleElement_Light"}],
        "children":[{"name":"Glow","components":[{"type":"Light2D","lightType":0,"outerRadius":3}]}]},
       {"name":"Crackle","components":[{"type":"AudioSource","clip":"Fire","loop":true,"playOnAwake":true}]}]})",
    R"({"name":"$","position":@,"components":[{"type":"Animator","controller":"Bed","speed":0},
       {"type":"Object_Bed","moveSpeed":1,"bedAni":"$","dragSound":"$/Drag"},
       {"type":"Rigidbody2D","bodyType":1},{"type":"BoxCollider2D","size":[1,2]}],
       "children":[{"name":"Body","components":[{"type":"SpriteRenderer","sprite":"bed_single"}]},
       {"name":"Drag","active":false,"children":[{"name":"Scrape","components":[{"type":"SpriteRenderer","sprite":"bed_scrape"}]}]}]})",
    R"({"name":"$","position":@,"components":[{"type":"SpriteRenderer","sprite":"portrait"},
       {"type":"Object_FrameEyeParent","eyes":["$/Eye"],"isActiveEye":true,"generalFrame":"$/Plain"}],
       "children":[{"name":"Eye","components":[{"type":"SpriteRenderer","sprite":"portrait_eye"},
         {"type":"Object_FrameEye","eyeRangeLeftBottomPos":"$/LB","eyeRangeRightTopPos":"$/RT","eyeDefaultPos":"$/Rest",
          "playerRangeLeftBottomPos":"$/WLB","playerRangeRightTopPos":"$/WRT"}]},
       {"name":"LB","position":[-0.02,-0.02]},{"name":"RT","position":[0.02,0.02]},{"name":"Rest"},
       {"name":"WLB","position":[-3,-3]},{"name":"WRT","position":[3,3]},
       {"name":"Plain","components":[{"type":"SpriteRenderer","sprite":"portrait_plain"}]}]})",
    R"({"name":"$","position":@,"components":[{"type":"Object_StampHandMarks","mainHandLeft":"$/L","mainHandRight":"$/R",
       "handMarks":["$/M0","$/M1","$/M2"]}],
       "children":[{"name":"L","components":[{"type":"SpriteRenderer","sprite":"hand_left"}]},
       {"name":"R","components":[{"type":"SpriteRenderer","sprite":"hand_right"}]},
       {"name":"M0","components":[{"type":"SpriteRenderer","sprite":"hand_small"}]},
       {"name":"M1","components":[{"type":"SpriteRenderer","sprite":"hand_small"}]},
       {"name":"M2","components":[{"type":"SpriteRenderer","sprite":"hand_small"}]}]})",
    R"({"name":"$","position":@,"components":[{"type":"SpriteRenderer","sprite":"ceiling_light"},
       {"type":"VisibleElement_Light","useBlink":true,"blinkOnAlpha":0.7,"blinkOffAlpha":0.1,"blinkTime":1.5,
        "onBlinkOffEvent":[{"target":"$","component":"Object_BlinkLightSound","op":"PlayBlinkSound"}]},
       {"type":"Object_BlinkLightSound","blinkSound":"$/Buzz"}],
       "children":[{"name":"Tube","components":[{"type":"Light2D","lightType":0,"outerRadius":3}]},
       {"name":"Buzz","components":[{"type":"AudioSource","clip":"BuzzingLight"}]}]})",
};

// Uses the same placeholders as kProps, so it becomes valid JSON only after Fill. The hinge offset
// of -0.61 puts the leaf's pivot close to one end of the collision box, whose half width is 0.62.
const char* const kDoor = R"({"name":"$","position":@,"components":[{"type":"Rigidbody2D","bodyType":2},
    {"type":"Animator","controller":"Door"},{"type":"Door","collisionObject":"$/Collision","doorAnimator":"$"}],
    "children":[{"name":"Frame","components":[{"type":"SpriteRenderer","sprite":"door_frame"}]},
    {"name":"Hinge","position":[-0.61,0],"children":[{"name":"Leaf","components":[{"type":"SpriteRenderer","sprite":"door_leaf"}]}]},
    {"name":"Collision","components":[{"type":"BoxCollider2D","size":[1.24,0.2]}]}]})";

// Works on its own copy of the text, so one template serves many copies. The name must not contain
// "$", or the loop would keep finding what it has just inserted, and the text must contain an "@",
// because replacing at npos throws. For Prop0 at (-18, -18), "$/Fish" becomes "Prop0/Fish" and the
// position becomes [-18.000000,-18.000000].
std::string Fill(std::string text, const std::string& name, float x, float y) {
    // Replaces every "$", because a template uses it for the root's name and again at the start of
    // each path to a child.
    for (size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, name);
    const std::string pos = "[" + std::to_string(x) + "," + std::to_string(y) + "]";
    // Replaces one "@" only, which is enough because each template places just its root; the
    // children keep their fixed local offsets.
    text.replace(text.find('@'), 1, pos);
    return text;
}

// The managers, the child with its body, the floor and four walls; then the props.
std::string Piece(bool withProps) {
    // This part is the same for both args, so the two scenes differ by the props and doors alone.
    // The walls lie 20 units from the centre and are 40 long, which closes a square around the
    // props. The child has no position of its own and so starts between the two rows of doors.
    std::string objects =
        R"({"name":"Managers","components":[{"type":"EventManager"},{"type":"SoundManager"}]},
      {"name":"Floor","scale":[40,40],"components":[{"type":"SpriteRenderer","sprite":"floor_wood","sortingLayerName":"Floor"}]},
      {"name":"N","position":[0,20],"components":[{"type":"BoxCollider2D","size":[40,0.4]}]},
      {"name":"S","position":[0,-20],"components":[{"type":"BoxCollider2D","size":[40,0.4]}]},
      {"name":"W","position":[-20,0],"components":[{"type":"BoxCollider2D","size":[0.4,40]}]},
      {"name":"E","position":[20,0],"components":[{"type":"BoxCollider2D","size":[0.4,40]}]},
      {"name":"Child","tag":"Player","components":[{"type":"Rigidbody2D","freezeRotation":true},
        {"type":"CircleCollider2D","radius":0.22},{"type":"Animator","controller":"Player"},{"type":"Player"}],
        "children":[{"name":"Body","components":[{"type":"SpriteRenderer","sprite":"child_stand_0"}]}]})";
    if (withProps) {
        // The modulus must equal the number of entries in kProps. With 100 props the first four
        // designs appear 13 times and the others 12. Column i % 10 and row i / 10 form a grid from
        // (-18, -18) to (14.4, 12.6): prop 57 uses entry 1 and stands in column 7, row 5, at about
        // (7.2, -1). The index in the name keeps each copy's paths pointing at its own children.
        // The leading comma is valid because the list already holds the base objects.
        for (int i = 0; i < 100; ++i)
            objects += "," + Fill(kProps[i % 8], "Prop" + std::to_string(i), -18.0f + (i % 10) * 3.6f,
                                  -18.0f + (i / 10) * 3.4f);
        // Two rows of ten doors, at y = -2 for the first ten and y = 2 for the rest, with x
        // running from -17 to 15.4. Door13, for example, stands at about (-6.2, 2).
        for (int i = 0; i < 20; ++i)
            objects += "," + Fill(kDoor, "Door" + std::to_string(i), -17.0f + (i % 10) * 3.6f,
                                  i < 10 ? -2.0f : 2.0f);
    }
    return "{\"objects\":[" + objects + "]}";
}

// The library may call this function several times for one arg while it settles on an iteration
// count. Each call builds a fresh world, and that work stays outside the timed loop.
void BM_PropsFrame(benchmark::State& state) {
    Log::SetConsole(false);
    // This is a static call made before the world exists, so it does not depend on a new World to
    // clear the flags. Each call of the benchmark then begins from the same flags, whatever an
    // earlier arg left behind.
    EventPropFlags::ResetForNewGame();
    EngineConfig config;
    config.headless = true;
    World world(config);
    // Creates all registered systems rather than physics alone, as the player benchmark does, so
    // the time for arg 0 includes their base cost. They are in place before BuildScene adds the
    // objects.
    world.CreateRegisteredSystems();
    BuildScene(world, *SceneData::FromText(Piece(state.range(0) != 0), "props-bench"));
    world.RunFrames(120);  // past every door's closing and the first blinks
    // Nothing moves the child or sends input here, so the props are measured idle, with only their
    // own per-frame work running.
    for (auto _ : state) world.Frame();
    state.SetLabel(state.range(0) ? "100 props, 20 doors" : "piece alone");
}

}  // namespace

// Both args report in the same unit, so they can be subtracted directly. Dividing the difference
// by 120, for 100 props and 20 doors, gives the mean cost of one object per frame.
BENCHMARK(BM_PropsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
