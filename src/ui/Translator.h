#pragma once
// Fills the text label on its own object from a localisation key on its first frame,
// and again on every live language switch. With isDonDestroyObject (a label on an
// object that survives scene loads) it also refills on UPDATE_TARGET_LANGUAGE.

#include <string>
#include <utility>
#include <vector>

#include "core/EventLibrary.h"
#include "platform/core/Component.h"

namespace engine {
class World;
}

namespace duskhouse {

class Translator : public engine::Component {
public:
    bool isDonDestroyObject = false;
    std::string wordId;
    // Also give the label the display language's font (so Han characters take the
    // language's regional forms).
    bool useLanguageFont = true;

    // Sets the key and fills the label now.
    void SetWordId(const std::string& id);
    // Fills the label with the key's text in the display language.
    void Fill();
    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);

    // Refills every translator of the world (the live language switch).
    static void RefillAll(engine::World& world);
    // Adds the pixel size and weight of each laid-out label of the world that takes the
    // language's font (repeats included).
    static void LanguageLabelSizes(engine::World& world, std::vector<std::pair<int, bool>>& out);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool listening_ = false;
};

}  // namespace duskhouse
