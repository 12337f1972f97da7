// Scene data: parse and build into a world; the loader's one-line error is the only
// way out.

#include "FuzzTarget.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture quiet;
    engine::World world;
    try {
        engine::BuildScene(world, *engine::SceneData::FromText(FuzzText(data, size), "fuzz.json"));
        world.RunFrames(2);
    } catch (const engine::SceneDataError&) {
    }
    return 0;
}
