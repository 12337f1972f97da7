/*
 * Loads the final map, either at once or after a 0.2 s fade when the in-game screen has a fade
 * image.
 */
#include "ui/Object_TestApkLoadFinalMap.h"

#include "core/SceneNames.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/UITweens.h"
#include "ui/InGameUIController.h"

namespace duskhouse {

void Object_TestApkLoadFinalMap::TmpLoadFinalMap() {
    InGameUIController* c = InGameUIController::Instance();
    engine::Image* fade = c ? c->fadeImage.Get() : nullptr;
    if (!fade) {
        engine::World::Current().scenes().LoadScene(SceneNames::InGame_FinalMap);
        return;
    }
    // The image's object may be inactive, and the fade would then not be seen.
    fade->gameObject().SetActive(true);
    // Loading waits for the fade to finish. The callback captures nothing, so it doesn't depend on
    // this component still existing.
    engine::DOFade(fade, 1, 0.2f)->OnComplete([] {
        engine::World::Current().scenes().LoadScene(SceneNames::InGame_FinalMap);
    });
}

DH_REGISTER_COMPONENT(Object_TestApkLoadFinalMap, engine::Component) {
    t.Op<&Object_TestApkLoadFinalMap::TmpLoadFinalMap>("TmpLoadFinalMap");
}

}  // namespace duskhouse
