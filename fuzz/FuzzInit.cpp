#include "FuzzTarget.h"
#include "app/GameFacts.h"

// The shipped files are the build tree's, as for the game's tests.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    duskhouse::UseGameFileNames();
    return 0;
}
