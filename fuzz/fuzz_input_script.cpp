// Input scripts: parsed, or refused with the script's one-line error.

#include "FuzzTarget.h"
#include "platform/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto script = engine::InputScript::Parse(FuzzText(data, size), "fuzz.script");
        (void)script.steps().size();
    } catch (const engine::InputScriptError&) {
    }
    return 0;
}
