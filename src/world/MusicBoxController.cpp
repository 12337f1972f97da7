#include "world/MusicBoxController.h"

#include <algorithm>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "world/MusicBox.h"

namespace duskhouse {

namespace {

// A box whose piece went away is no longer listed (its handle reads none).
void Prune(std::vector<engine::Ref<MusicBox>>& list) {
    std::erase_if(list, [](const engine::Ref<MusicBox>& b) { return !b; });
}

}  // namespace

void MusicBoxController::AddMusicBox(MusicBox* target) {
    if (!target) return;
    Prune(musicBoxList);
    // Listed already: a second registration must not switch off the box that guides now.
    if (std::find(musicBoxList.begin(), musicBoxList.end(), target) != musicBoxList.end()) return;
    musicBoxList.emplace_back(target);
    target->gameObject().SetActive(musicBoxList.size() == 1);
}

void MusicBoxController::RemoveMusicBox(MusicBox* target) {
    Prune(musicBoxList);
    if (musicBoxList.empty() || musicBoxList.front().Get() != target) return;
    target->gameObject().SetActive(false);
    musicBoxList.erase(musicBoxList.begin());
    Prune(musicBoxList);  // the switch-off may have destroyed something
    if (MusicBox* next = ActiveMusicBox()) next->gameObject().SetActive(true);
}

void MusicBoxController::LeadFrom(MusicBox* target) {
    Prune(musicBoxList);
    auto it = std::find(musicBoxList.begin(), musicBoxList.end(), target);
    if (!target || it == musicBoxList.end()) return;
    std::vector<engine::Ref<MusicBox>> behind(musicBoxList.begin(), it);
    musicBoxList.erase(musicBoxList.begin(), it);
    for (auto& b : behind)
        if (MusicBox* box = b.Get()) box->gameObject().SetActive(false);
    Prune(musicBoxList);
    if (MusicBox* now = ActiveMusicBox()) now->gameObject().SetActive(true);
}

MusicBox* MusicBoxController::NextAfter(const MusicBox* box) const {
    bool found = false;
    for (auto& b : musicBoxList) {
        MusicBox* m = b.Get();
        if (!m) continue;
        if (found) return m;
        found = m == box;
    }
    return nullptr;
}

void MusicBoxController::DestroyAllMusicBox() {
    for (auto& b : musicBoxList)
        if (MusicBox* box = b.Get()) box->gameObject().world().Destroy(box);
    musicBoxList.clear();
}

void MusicBoxController::DestroyMusicBox(MusicBox* target) {
    if (auto it = std::find(musicBoxList.begin(), musicBoxList.end(), target);
        target && it != musicBoxList.end())
        musicBoxList.erase(it);
    Prune(musicBoxList);
    engine::Log::Debug("musicBoxList - " + std::to_string(musicBoxList.size()));
}

MusicBox* MusicBoxController::ActiveMusicBox() const {
    for (auto& b : musicBoxList)
        if (MusicBox* box = b.Get()) return box;
    return nullptr;
}

DH_REGISTER_COMPONENT(MusicBoxController, Singletone<MusicBoxController>) {}

}  // namespace duskhouse
