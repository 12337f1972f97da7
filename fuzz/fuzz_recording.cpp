// Recordings: read, or refused with the recording's one-line error.

#include <string>

#include "FuzzTarget.h"
#include "app/GameFacts.h"
#include "platform/input/InputRecording.h"

using namespace duskhouse;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only RecordingError counts as a refusal; any other exception escapes and ends the run.
    try {
        // Session::LoadReplay passes the same version and magic, so inputs are judged as replay
        // files are.
        auto rec = engine::Recording::Parse(FuzzText(data, size), "fuzz.rec", DH_VERSION,
                                            duskhouse::kRecordingMagic);
        (void)rec.frames.size();
    } catch (const engine::RecordingError&) {
    }
    return 0;
}
