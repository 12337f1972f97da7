#pragma once
// While it lives, the engine takes the paths of a build without threads (the browser's):
// work that would go to a worker is done in place.

#include "platform/core/Threads.h"

struct NoThreads {
    NoThreads() { engine::threads::SetAvailableForTesting(false); }
    ~NoThreads() { engine::threads::SetAvailableForTesting(true); }
    NoThreads(const NoThreads&) = delete;
    NoThreads& operator=(const NoThreads&) = delete;
};
