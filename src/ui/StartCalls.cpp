/*
 * Makes the onStart list fillable from scene data under that name.
 */
#include "ui/StartCalls.h"

#include "platform/core/Reflection.h"

namespace duskhouse {

DH_REGISTER_COMPONENT(StartCalls, engine::Component) {
    t.Field<&StartCalls::onStart>("onStart");
}

}  // namespace duskhouse
