/*
 * Keeps one ordered listener list per event type and calls its listeners when that type is posted.
 * Numbers 0 to 17 use the fixed array and other numbers the map; Find looks a list up without
 * creating it, while Slot gives AddListener the place to create it in. A post counts itself in the
 * list's walkers, and the methods that drop lists pass them to Drop, which parks a list in
 * droppedWhileWalked_ while that count is above zero. WalkEnded frees a parked list when its last
 * post finishes.
 */
#include "core/EventLibrary.h"

#include <algorithm>
#include <string>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace duskhouse {

namespace KestrelLibrary::EventSystem {

std::string_view ToString(EVENT_TYPE type) {
    switch (type) {
        case EVENT_TYPE::UPDATE_TARGET_LANGUAGE:
            return "UPDATE_TARGET_LANGUAGE";
        case EVENT_TYPE::MOVE_DRAG:
            return "MOVE_DRAG";
        case EVENT_TYPE::MOVE_DRAG_END:
            return "MOVE_DRAG_END";
        case EVENT_TYPE::GAME_OVER:
            return "GAME_OVER";
        case EVENT_TYPE::GAME_REVIVE:
            return "GAME_REVIVE";
        case EVENT_TYPE::PLAYER_FORCE_MOVE:
            return "PLAYER_FORCE_MOVE";
        case EVENT_TYPE::PLAYER_FORCE_MOVE_END:
            return "PLAYER_FORCE_MOVE_END";
        case EVENT_TYPE::DROP_FISH_BOWL:
            return "DROP_FISH_BOWL";
        case EVENT_TYPE::DEATH_FISH:
            return "DEATH_FISH";
        case EVENT_TYPE::DROP_FRAME:
            return "DROP_FRAME";
        case EVENT_TYPE::ON_OFF_TV:
            return "ON_OFF_TV";
        case EVENT_TYPE::ON_OFF_FIREPLACE:
            return "ON_OFF_FIREPLACE";
        case EVENT_TYPE::ON_OFF_SHADOW:
            return "ON_OFF_SHADOW";
        case EVENT_TYPE::CANCEL_REWARD_ADS:
            return "CANCEL_REWARD_ADS";
        case EVENT_TYPE::GAIN_REWARD_ADS:
            return "GAIN_REWARD_ADS";
        case EVENT_TYPE::CANCEL_IAP_PRODUCT:
            return "CANCEL_IAP_PRODUCT";
        case EVENT_TYPE::GAIN_IAP_PRODUCT:
            return "GAIN_IAP_PRODUCT";
        case EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT:
            return "CONTROL_ACTIVE_IGNORE_INPUT";
    }
    return "EVENT_TYPE(?)";
}

// The case numbers are positions in the variant type list of value_, with 0 for an empty
// parameter. Reordering or inserting a type there means changing these cases too.
std::string_view EventParam::KindName() const {
    switch (value_.index()) {
        case 1:
            return "bool";
        case 2:
            return "vector";
        case 3:
            return "RewardAdsType";
        case 4:
            return "IAPProductType";
        default:
            return "none";
    }
}

// Builds the text from the held kind and the wanted kind: EventParam(true).AsVector() ends here
// with "event parameter holds bool, read as vector".
void EventParam::ThrowWrongType(std::string_view wanted) const {
    throw EventParamError("event parameter holds " + std::string(KindName()) + ", read as " +
                          std::string(wanted));
}

EventLibrary::~EventLibrary() = default;

void EventLibrary::Awake() {
    // If AwakeSingletone() returns false, no hook is made and unloadedListenerId_ stays 0, which
    // OnDestroy takes to mean there is nothing to remove.
    if (!AwakeSingletone()) return;
    unloadedListenerId_ = gameObject().world().AddSceneUnloadedListener(
        [this](const engine::SceneRecord& scene) { OnUnloadedScene(scene); });
}

void EventLibrary::OnDestroy() {
    if (unloadedListenerId_ != 0) {
        // The hook's lambda holds a bare this pointer, so it has to go before the object does.
        gameObject().world().RemoveSceneUnloadedListener(unloadedListenerId_);
        unloadedListenerId_ = 0;
    }
}

void EventLibrary::OnUnloadedScene(const engine::SceneRecord&) {}

EventLibrary::ListenerList* EventLibrary::Find(EVENT_TYPE eventType) const {
    // The unsigned cast turns negative numbers into large ones, so a single comparison sends them
    // to the map too: -1 becomes 4294967295, which is not below 18.
    const auto index = static_cast<uint32_t>(eventType);
    if (index < kFixedTypes) return listenerList[index].get();
    auto it = otherLists_.find(static_cast<int32_t>(eventType));
    return it == otherLists_.end() ? nullptr : it->second.get();
}

std::unique_ptr<EventLibrary::ListenerList>& EventLibrary::Slot(EVENT_TYPE eventType) {
    const auto index = static_cast<uint32_t>(eventType);
    return index < kFixedTypes ? listenerList[index] : otherLists_[static_cast<int32_t>(eventType)];
}

void EventLibrary::AddListener(EVENT_TYPE eventType, OnEvent listener) {
    auto& slot = Slot(eventType);
    if (!slot) slot = std::make_unique<ListenerList>();
    slot->items.push_back(listener);
}

void EventLibrary::RemoveListener(EVENT_TYPE eventType, const OnEvent& listener) {
    ListenerList* list = Find(eventType);
    if (!list) return;
    auto& items = list->items;
    // Removes one match, so a listener that was added twice is still called once per post. An
    // emptied list stays in its slot.
    if (auto pos = std::find(items.begin(), items.end(), listener); pos != items.end()) items.erase(pos);
}

void EventLibrary::PostNotification(EVENT_TYPE eventType, engine::Component* sender,
                                    const EventParam& param) {
    ListenerList* list = Find(eventType);
    if (!list) return;
    // The walk reads the live list; the guard keeps a list dropped meanwhile alive
    // until this walk ends, also when a listener throws.
    struct WalkGuard {
        EventLibrary* bus;
        ListenerList* list;
        ~WalkGuard() { bus->WalkEnded(list); }
    } guard{this, list};
    // Nested posts of the same type each add one, so a dropped list is kept until the outermost of
    // them ends.
    ++list->walkers;
    // An index is used because a listener that adds another can make the vector reallocate, which
    // would leave an iterator dangling. If the list is dropped during the walk, its remaining
    // entries are still called.
    for (size_t i = 0; i < list->items.size(); ++i) list->items[i](eventType, sender, param);
}

void EventLibrary::WalkEnded(ListenerList* list) {
    if (--list->walkers > 0 || droppedWhileWalked_.empty()) return;
    // The list is matched by address; one that was not dropped is not found here, and nothing is
    // erased.
    std::erase_if(droppedWhileWalked_,
                  [list](const std::unique_ptr<ListenerList>& l) { return l.get() == list; });
}

void EventLibrary::Drop(std::unique_ptr<ListenerList> list) {
    // A list with no walkers is freed here, when the parameter goes out of scope.
    if (list && list->walkers > 0) droppedWhileWalked_.push_back(std::move(list));
}

void EventLibrary::RemoveEvent(EVENT_TYPE eventType) {
    const auto index = static_cast<uint32_t>(eventType);
    if (index < kFixedTypes) {
        Drop(std::move(listenerList[index]));
    } else if (auto it = otherLists_.find(static_cast<int32_t>(eventType)); it != otherLists_.end()) {
        Drop(std::move(it->second));
        otherLists_.erase(it);
    }
}

void EventLibrary::RemoveAllExceptEvent(EVENT_TYPE eventType) {
    // A type outside 0 to 17, such as 40, matches no index here, so all 18 fixed lists go.
    for (size_t i = 0; i < kFixedTypes; ++i)
        if (i != static_cast<uint32_t>(eventType)) Drop(std::move(listenerList[i]));
    for (auto it = otherLists_.begin(); it != otherLists_.end();) {
        if (it->first == static_cast<int32_t>(eventType)) {
            ++it;
            continue;
        }
        Drop(std::move(it->second));
        it = otherLists_.erase(it);
    }
}

void EventLibrary::RemoveAllEvent() {
    for (auto& list : listenerList) Drop(std::move(list));
    for (auto& [type, list] : otherLists_) Drop(std::move(list));
    otherLists_.clear();
}

size_t EventLibrary::ListenerCount(EVENT_TYPE eventType) const {
    ListenerList* list = Find(eventType);
    return list ? list->items.size() : 0;
}

DH_REGISTER_COMPONENT(EventLibrary, Singletone<EventLibrary>) {
    t.Op<&EventLibrary::RemoveEvent>("RemoveEvent");
    t.Op<&EventLibrary::RemoveAllExceptEvent>("RemoveAllExceptEvent");
    t.Op<&EventLibrary::RemoveAllEvent>("RemoveAllEvent");
}

DH_REGISTER_COMPONENT(EventManager, EventLibrary) {}

}  // namespace KestrelLibrary::EventSystem

}  // namespace duskhouse
