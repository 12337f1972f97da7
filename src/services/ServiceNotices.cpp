#include "services/ServiceNotices.h"

#include <string>

#include "platform/core/Log.h"

namespace ServiceNotices {

void OpenSimpleNotice(const std::string& text) {
    engine::Log::Info("SimpleNotice: " + text);
}

}  // namespace ServiceNotices
