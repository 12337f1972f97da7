// The phone on the desktop (--mobile).

#include "platform/core/World.h"
#include "platform/services/Backends_internal.h"

namespace engine::services {

ServiceSet MakeSimulatedPhoneServices(World& world, std::shared_ptr<LocalEventSink> sink,
                                      const SimulationOptions& options) {
    (void)options;
    return MakeDesktopServices(world, std::move(sink));
}

}  // namespace engine::services
