// The localisation sheet: any text gives a table (maybe empty) and log lines, never
// a crash.

#include <string>

#include "FuzzTarget.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "ui/LocalizationManager.h"

using namespace duskhouse;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture quiet;
    engine::World world;
    auto* loc = world.CreateObject("Localization")->AddComponent<LocalizationManager>();
    loc->LoadSheetText(std::string(FuzzText(data, size)), "fuzz.json");
    return 0;
}
