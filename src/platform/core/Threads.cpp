/*
 * Holds one process-wide flag, false from the start in a browser build without pthreads, that
 * tells callers whether they may start a thread.
 */
#include "platform/core/Threads.h"

#include <atomic>

namespace engine::threads {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kBuiltWithThreads = false;
#else
constexpr bool kBuiltWithThreads = true;
#endif
std::atomic<bool> gAvailable{kBuiltWithThreads};
}  // namespace

bool Available() {
    // Relaxed order suffices because the flag publishes no other data.
    return gAvailable.load(std::memory_order_relaxed);
}

void SetAvailableForTesting(bool on) {
    gAvailable = on && kBuiltWithThreads;
}

}  // namespace engine::threads
