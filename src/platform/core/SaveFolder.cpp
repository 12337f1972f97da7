#include "platform/core/SaveFolder.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifdef __EMSCRIPTEN__
// The page's dhPersist writes the folder through, one copy at a time.
EM_JS(void, PersistSaveFolder, (), {
    if (Module.dhPersist) Module.dhPersist();
});
#endif

namespace engine {

void SaveFolderChanged() {
#ifdef __EMSCRIPTEN__
    PersistSaveFolder();
#endif
}

}  // namespace engine
