#include "world/MusicBoxController.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "world/MusicBox.h"

namespace duskhouse {

namespace {

// After a revive: within this of a box the child is at it.
constexpr float kAtBox = 1.0f;

// A box whose piece went away is no longer listed (its handle reads none).
void Prune(std::vector<engine::Ref<MusicBox>>& list) {
    std::erase_if(list, [](const engine::Ref<MusicBox>& b) { return !b; });
}

}  // namespace

void MusicBoxController::AddMusicBox(MusicBox* target) {
    if (!target) return;
    // Dead entries must go before the size is tested below, or a new first box would count as
    // second and be switched off.
    Prune(musicBoxList);
    // Listed already: a second registration must not switch off the box that guides now.
    if (std::find(musicBoxList.begin(), musicBoxList.end(), target) != musicBoxList.end()) return;
    musicBoxList.emplace_back(target);
    target->gameObject().SetActive(musicBoxList.size() == 1);
}

void MusicBoxController::RemoveMusicBox(MusicBox* target) {
    Prune(musicBoxList);
    // A box further down the list is ignored, so the order cannot be skipped.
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
    settlePending_ = true;
}

void MusicBoxController::LeadFromChild(engine::Vector3 childPos, engine::Vector3 facing) {
    Prune(musicBoxList);
    // Nothing listed yet (a box on its way out still updates this frame): wait for them.
    if (musicBoxList.empty()) return;
    settlePending_ = false;
    std::vector<engine::Vector3> corners;
    auto walk = [&](engine::Vector3 from, engine::Vector3 to) {
        return engine::NavMesh::CalculatePath(from, to, corners) ? engine::NavMesh::PathLength(corners)
                                                                 : std::numeric_limits<float>::max() / 4;
    };
    auto at = [&](size_t i) { return musicBoxList[i]->transform().position(); };
    // The stretch between two boxes the child stands on: the one it is the least way
    // off; on it, past the first box once it is nearer the second than the first is.
    size_t lead = 0;
    float leastDetour = std::numeric_limits<float>::max();
    for (size_t i = 0; i + 1 < musicBoxList.size(); ++i) {
        const float between = walk(at(i), at(i + 1));
        const float toNext = walk(childPos, at(i + 1));
        const float detour = walk(at(i), childPos) + toNext - between;
        if (detour < leastDetour) {
            leastDetour = detour;
            lead = toNext < between ? i + 1 : i;
        }
    }
    // The last box a step or more behind the revived child (it is set down facing the
    // way on): nothing is ahead until the next piece lists its boxes.
    if (lead + 1 == musicBoxList.size()) {
        const engine::Vector3 back = at(lead) - childPos;
        if (back.Magnitude() > kAtBox && engine::Vector3::Dot(back, facing) < 0) {
            for (auto& b : musicBoxList)
                if (MusicBox* box = b.Get()) box->gameObject().SetActive(false);
            musicBoxList.clear();
            return;
        }
    }
    LeadFrom(musicBoxList[lead].Get());
}

void MusicBoxController::DestroyMusicBox(MusicBox* target) {
    // The target test keeps a null from erasing an entry.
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
