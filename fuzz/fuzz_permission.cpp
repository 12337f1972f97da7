// The permission-notice description: any text gives a document whose error says
// what is wrong, never a crash.

#include "FuzzTarget.h"
#include "platform/services/PermissionDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = engine::services::ParsePermissionDocument(FuzzText(data, size));
    (void)doc.sections.size();
    return 0;
}
