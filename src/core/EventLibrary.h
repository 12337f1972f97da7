#pragma once
// The event bus: a sender posts an EVENT_TYPE with an optional parameter and every
// listener registered for that type is called at once, synchronously, in the order
// the listeners were added.
//
//   auto& bus = *EventLibrary::Instance();
//   bus.AddListener(EVENT_TYPE::MOVE_DRAG, EventLibrary::OnEvent(this, &Player::OnEvent));
//   bus.PostNotification(EVENT_TYPE::ON_OFF_TV, this, EventParam(true));
//   bus.RemoveListener(EVENT_TYPE::MOVE_DRAG, EventLibrary::OnEvent(this, &Player::OnEvent));
//
// The dispatch walks the live list by position, reading its length before every
// step: a listener added during a post is called in that post; removing a listener at
// or before the current position shifts the later ones forward so the next one is
// passed over. A listener's exception is not caught: it ends the post and reaches the
// poster. Main thread only.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/Singletone.h"
#include "platform/core/Math.h"
#include "services/ServiceTypes.h"

namespace engine {
struct SceneRecord;
}

namespace duskhouse {

namespace KestrelLibrary::EventSystem {

// Stored as a 32-bit integer in scene data; the values are fixed.
enum class EVENT_TYPE : int32_t {
    UPDATE_TARGET_LANGUAGE = 0,
    MOVE_DRAG = 1,  // vector: unit direction, z = 0
    MOVE_DRAG_END = 2,
    GAME_OVER = 3,
    GAME_REVIVE = 4,
    PLAYER_FORCE_MOVE = 5,
    PLAYER_FORCE_MOVE_END = 6,
    DROP_FISH_BOWL = 7,
    DEATH_FISH = 8,
    DROP_FRAME = 9,
    ON_OFF_TV = 10,         // bool: on
    ON_OFF_FIREPLACE = 11,  // bool: on
    ON_OFF_SHADOW = 12,     // bool: the new shadow setting
    CANCEL_REWARD_ADS = 13,
    GAIN_REWARD_ADS = 14,  // RewardAdsType
    CANCEL_IAP_PRODUCT = 15,
    GAIN_IAP_PRODUCT = 16,             // IAPProductType
    CONTROL_ACTIVE_IGNORE_INPUT = 17,  // bool: true = ignore input
};

// The name of an event type ("GAME_OVER"), or "EVENT_TYPE(<n>)" for other numbers.
std::string_view ToString(EVENT_TYPE type);

// Thrown when a listener reads a parameter as a type it does not hold.
class EventParamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The optional parameter of a post: none, a bool, a vector, or a service enum value.
class EventParam {
public:
    EventParam() = default;
    // A template so that pointers do not turn into booleans by accident.
    template <class B>
    requires std::is_same_v<B, bool> EventParam(B value) : value_(value) {}  // NOLINT: implicit on purpose
    EventParam(engine::Vector3 value) : value_(value) {}                     // NOLINT
    EventParam(RewardAdsType value) : value_(value) {}                       // NOLINT
    EventParam(IAPProductType value) : value_(value) {}                      // NOLINT

    bool IsNone() const { return value_.index() == 0; }
    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(value_);
    }
    // The value as T; throws EventParamError if the parameter holds something else.
    template <class T>
    T As() const {
        if (const T* p = std::get_if<T>(&value_)) return *p;
        ThrowWrongType(KindName<T>());
    }
    bool AsBool() const { return As<bool>(); }
    engine::Vector3 AsVector() const { return As<engine::Vector3>(); }
    RewardAdsType AsRewardAdsType() const { return As<RewardAdsType>(); }
    IAPProductType AsIAPProductType() const { return As<IAPProductType>(); }

    // "none", "bool", "vector", "RewardAdsType" or "IAPProductType".
    std::string_view KindName() const;

private:
    template <class T>
    static constexpr std::string_view KindName() {
        if constexpr (std::is_same_v<T, bool>) return "bool";
        if constexpr (std::is_same_v<T, engine::Vector3>) return "vector";
        if constexpr (std::is_same_v<T, RewardAdsType>) return "RewardAdsType";
        if constexpr (std::is_same_v<T, IAPProductType>) return "IAPProductType";
        return "none";
    }
    [[noreturn]] void ThrowWrongType(std::string_view wanted) const;

    std::variant<std::monostate, bool, engine::Vector3, RewardAdsType, IAPProductType> value_;
};

// The shape every listener method has, by convention named OnEvent.
class IEventListener {
public:
    virtual ~IEventListener() = default;
    virtual void OnEvent(EVENT_TYPE eventType, engine::Component* sender, const EventParam& param) = 0;
};

class EventLibrary : public Singletone<EventLibrary> {
public:
    // A listener: one method of one object. Two listeners are equal when they are bound
    // to the same method of the same object, so a component removes its listener by
    // building a new one from the same method of itself.
    class OnEvent {
    public:
        template <class Obj, class C>
        OnEvent(Obj* object, void (C::*method)(EVENT_TYPE, engine::Component*, const EventParam&))
            : object_(static_cast<C*>(object)), invoke_(&Invoke<C>), class_(&kClassTag<C>) {
            using M = decltype(method);
            static_assert(sizeof(M) <= sizeof(method_), "member-function pointer too large");
            std::memcpy(method_, &method, sizeof(M));
        }

        // The invoker copies what it needs before it calls the method, so the method
        // may add listeners (and move this listener's storage) while it runs.
        // The same listener with the method fixed at compile time: one call less per
        // post, for listeners that hear every frame (MOVE_DRAG). Equal to the form above.
        //   EventLibrary::OnEvent::Of<&Player::OnEvent>(this)
        template <auto Method, class Obj>
        static OnEvent Of(Obj* object) {
            OnEvent listener(object, Method);
            listener.invoke_ = &InvokeFixed<Method>;
            return listener;
        }

        void operator()(EVENT_TYPE eventType, engine::Component* sender, const EventParam& param) const {
            invoke_(object_, method_, eventType, sender, param);
        }
        const void* object() const { return object_; }

        friend bool operator==(const OnEvent& a, const OnEvent& b) {
            return a.object_ == b.object_ && a.class_ == b.class_ &&
                   std::memcmp(a.method_, b.method_, sizeof(a.method_)) == 0;
        }

    private:
        struct Probe;
        using Storage = unsigned char[sizeof(void(Probe::*)())];
        using Invoker = void (*)(void*, const unsigned char*, EVENT_TYPE, engine::Component*,
                                 const EventParam&);

        template <class C>
        static void Invoke(void* object, const unsigned char* storage, EVENT_TYPE eventType,
                           engine::Component* sender, const EventParam& param) {
            void (C::*method)(EVENT_TYPE, engine::Component*, const EventParam&);
            std::memcpy(&method, storage, sizeof(method));
            (static_cast<C*>(object)->*method)(eventType, sender, param);
        }

        template <class M>
        struct MethodOf;
        template <class C>
        struct MethodOf<void (C::*)(EVENT_TYPE, engine::Component*, const EventParam&)> {
            using Class = C;
        };
        template <auto Method>
        static void InvokeFixed(void* object, const unsigned char*, EVENT_TYPE eventType,
                                engine::Component* sender, const EventParam& param) {
            using C = typename MethodOf<decltype(Method)>::Class;
            (static_cast<C*>(object)->*Method)(eventType, sender, param);
        }
        // One address per class: methods of different classes never compare equal.
        template <class C>
        static constexpr char kClassTag = 0;

        void* object_;
        Invoker invoke_;
        const void* class_;
        alignas(void (Probe::*)()) Storage method_{};
    };

    EventLibrary() = default;
    ~EventLibrary() override;

    // Appends the listener to the type's list (no duplicate check: added twice, called twice).
    void AddListener(EVENT_TYPE eventType, OnEvent listener);
    // Removes the first equal listener; nothing if there is none.
    void RemoveListener(EVENT_TYPE eventType, const OnEvent& listener);
    // Calls every listener of the type, in order, at once.
    void PostNotification(EVENT_TYPE eventType, engine::Component* sender, const EventParam& param = {});
    // Drops the type's list.
    void RemoveEvent(EVENT_TYPE eventType);
    // Drops every list but that type's.
    void RemoveAllExceptEvent(EVENT_TYPE eventType);
    // Drops every list.
    void RemoveAllEvent();
    // Hooked to the scene-unloaded notification while the bus exists; does nothing.
    void OnUnloadedScene(const engine::SceneRecord& scene);

    // Whether the type has a list (it gets one with its first listener and keeps it
    // when it empties), and how many listeners the list holds.
    bool HasList(EVENT_TYPE eventType) const { return Find(eventType) != nullptr; }
    size_t ListenerCount(EVENT_TYPE eventType) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct ListenerList {
        std::vector<OnEvent> items;
        int walkers = 0;  // posts currently walking this list
    };
    // A dropped list that a post is still walking stays alive until that post ends.
    void Drop(std::unique_ptr<ListenerList> list);
    void WalkEnded(ListenerList* list);

    // The type's list, or null when it has none.
    ListenerList* Find(EVENT_TYPE eventType) const;
    std::unique_ptr<ListenerList>& Slot(EVENT_TYPE eventType);

    // listenerList: the fixed event types by value; numbers outside them (scene data
    // may hold any) in a map.
    static constexpr size_t kFixedTypes = 18;
    std::array<std::unique_ptr<ListenerList>, kFixedTypes> listenerList;
    std::unordered_map<int32_t, std::unique_ptr<ListenerList>> otherLists_;
    std::vector<std::unique_ptr<ListenerList>> droppedWhileWalked_;
    int unloadedListenerId_ = 0;
};

// The component placed in scene data; the bus itself.
class EventManager : public EventLibrary {};

}  // namespace KestrelLibrary::EventSystem

}  // namespace duskhouse
