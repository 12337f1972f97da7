#pragma once
// Whether this build may start threads. The browser build has no workers: each place
// that would start a thread does the work in place instead, on the calling thread.

namespace engine::threads {

// False in a build without threads (and in tests that ask for the in-place paths).
bool Available();

// Tests run the in-place paths on a build that has threads; a build without them
// cannot be switched on.
void SetAvailableForTesting(bool on);

}  // namespace engine::threads
