#include "services/ServiceNotices.h"

#include <string>

#include "platform/core/Log.h"

namespace ServiceNotices {

void OpenSimpleNotice(std::string_view localisationKey) {
    engine::Log::Info("SimpleNotice: " + std::string(localisationKey));
}

}  // namespace ServiceNotices
