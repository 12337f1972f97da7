/*
 * Carries out a component's requests mostly by forwarding them to its owner or the owner's World,
 * which runs the sequences and delayed calls. The component itself keeps only small state here:
 * the enabled flag, its cached type, the marks for hooks it lacks and the hooks already reported
 * as failed. Apart from isActiveAndEnabled, the forwarding calls need an owner to be set.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name;
}
const std::string& Component::tag() const {
    return owner_->tag;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the World is told, so the World reads the new value.
    enabled_ = enabled;
    owner_->world().ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    // `owner_` is tested before use, so a component without an owner reads false.
    return enabled_ && owner_ && owner_->activeInHierarchy() && IsAlive();
}

const TypeInfo& Component::GetType() const {
    if (!type_) {
        // typeid gives the class whose constructor is running, so a first call from a base
        // constructor would cache the wrong type for good.
        type_ = TypeRegistry::Get().Find(std::type_index(typeid(*this)));
        if (!type_) {
            // Unregistered (test-only) types get an empty entry so lookups stay safe.
            static TypeInfo unknown{"<unregistered>", typeid(void), typeid(void)};
            type_ = &unknown;
        }
    }
    return *type_;
}

// The base hooks only mark that the type has none, so the frame loop stops calling them.
void Component::Update() {
    // An override must not call this base version, or it would be marked as missing too.
    noUpdate_ = true;
}
void Component::LateUpdate() {
    noLateUpdate_ = true;
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    return owner_->world().sequences().Start(this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
    if (handle.valid()) owner_->world().sequences().Stop(handle.id());
}

void Component::StopAllSequences() {
    owner_->world().sequences().StopAll(this);
}

void Component::Invoke(std::string_view op, float delaySeconds, float repeatSeconds) {
    // The name is looked up now, not when the call falls due, so an unknown one is logged at once
    // and nothing is queued.
    const OpInfo* info = GetType().FindOp(op);
    if (!info) {
        Log::Error("Invoke: " + GetType().name + " has no operation '" + std::string(op) + "'");
        return;
    }
    owner_->world().AddInvoke(this, info, delaySeconds, repeatSeconds);
}

void Component::CancelInvoke(std::string_view op) {
    owner_->world().CancelInvoke(this, op);
}
void Component::CancelInvoke() {
    owner_->world().CancelInvoke(this, {});
}
bool Component::IsInvoking(std::string_view op) const {
    return owner_->world().IsInvoking(this, op);
}

const char* HookName(Hook hook) {
    // Indexed by the value of Hook: a new enumerator needs its text at the same position.
    static constexpr const char* kNames[] = {"Awake",           "OnEnable",          "Start",
                                             "Update",          "LateUpdate",        "OnDisable",
                                             "OnDestroy",       "a trigger contact", "a collision contact",
                                             "a pointer event", "a delayed call"};
    return kNames[static_cast<uint32_t>(hook)];
}

void ReportHookFailure(Component& c, Hook hook, const char* what) {
    // One bit per hook, so a failing Update (value 3, bit 8) is logged once and does not hide a
    // later failure in Start (value 2, bit 4).
    const uint32_t bit = 1u << static_cast<uint32_t>(hook);
    if (c.failedHooks_ & bit) return;
    c.failedHooks_ |= bit;
    Log::Error(c.gameObject().Path() + ": " + c.GetType().name + ": " + HookName(hook) + " failed: " + what);
}

}  // namespace engine
