/*
 * Builds, during static initialization, a table that lets code reach component members by name
 * without knowing their C++ types. TypeBuilder turns each member pointer into a captureless
 * function that takes a base pointer, and FieldTypeOf supplies a shared descriptor for the
 * member's type. To set a field, a caller finds its FieldInfo, gets the storage from
 * address(component), then writes directly or through the descriptor's function pointers, as its
 * kind requires. Apart from castComponent these functions check nothing, so the caller must pass
 * an instance of the registered class and storage of the described type.
 */
#pragma once
// The reflection table: every component type registers its name, fields and
// callable operations next to its class, in its .cpp:
//
//   DH_REGISTER_COMPONENT(Door, Object) {
//       t.Field<&Door::isOpen>("isOpen");
//       t.Op<&Door::Open>("Open");
//   }
//
// The scene-data loader fills fields and wires callback lists from this table.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

// The kind settles both how a value is parsed and what lies at the field's address. A new kind
// needs a branch in MakeFieldType and a case in the loader's ReadValue.
enum class FieldKind : uint32_t {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Color,
    Enum,  // stored as a 32-bit integer; data gives the number
    ObjectRef,
    ComponentRef,
    Asset,
    Array,
    Callback,
};

struct FieldType {
    // Decides which of the pointers below are set: an Array has element, resize and at, while a
    // Bool has none because its reader writes the storage directly.
    FieldKind kind;
    // ComponentRef: returns the component if it is of the field's type, else null.
    Component* (*castComponent)(Component*) = nullptr;
    std::string_view refTypeName;  // for messages
    // ComponentRef and ObjectRef: store a target (may be null).
    void (*setRef)(void* field, Object* target) = nullptr;
    // Asset
    std::string_view assetKind;
    // The asset must come from the resolver for assetKind, since the void pointer is cast back to
    // the concrete asset type with no check.
    void (*setAsset)(void* field, std::shared_ptr<void> asset, const std::string& name) = nullptr;
    // Array
    const FieldType* element = nullptr;
    void (*resize)(void* field, size_t n) = nullptr;
    // The returned address holds until the next resize of the same vector, and i must be below its
    // current size.
    void* (*at)(void* field, size_t i) = nullptr;
    // Callback: the list's persistent-call storage
    CallbackListBase* (*callbackList)(void* field) = nullptr;
};

struct FieldInfo {
    std::string name;
    const FieldType* type;
    // Casts to the class that registered the field, so an object of a derived class is fine but an
    // unrelated component is undefined behaviour.
    void* (*address)(Component*);
};

struct OpInfo {
    std::string name;
    CallArgKind arg;
    // The argument's kind must equal arg: the generated function reads the one CallArg member that
    // matches its parameter and does not look at kind.
    void (*invoke)(Object* target, const CallArg& arg);
};

struct TypeInfo {
    std::string name;
    std::type_index id;
    // Kept as a type_index, not a pointer, because static initializers in different source files
    // run in no fixed order and the base may not be registered yet when the derived type is added.
    std::type_index baseId;
    Component* (*create)() = nullptr;  // null for abstract types
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    // Which pointer hooks the type overrides, bit i for PointerHook i (all set for
    // types that are not registered).
    uint32_t pointerHooks = ~0u;
    // Types with one live instance (managers): where a call bound to a copy that has
    // stepped aside goes instead. Null for every other type.
    Component* (*liveInstance)() = nullptr;

    const TypeInfo* Base() const;
    // Own field or a base's.
    const FieldInfo* FindField(std::string_view name) const;
    const OpInfo* FindOp(std::string_view name) const;
    bool IsA(const TypeInfo& other) const;
};

class TypeRegistry {
public:
    // Called from static initializers, so it has to work before main starts, whichever source file
    // registers first.
    static TypeRegistry& Get();
    TypeInfo& Add(std::string name, std::type_index id, std::type_index base);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index id) const;
    // The pseudo type "GameObject" whose ops (SetActive) callback lists can call.
    const TypeInfo& GameObjectType() const;
    std::vector<const TypeInfo*> All() const;

private:
    // Each entry is allocated on its own so that the reference Add returns, and the pointers in
    // both maps, stay valid while the vector grows.
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byId_;
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<Asset<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

// Declared ahead so that MakeFieldType can ask for a vector's element type, which may be a vector
// itself.
template <class T>
const FieldType* FieldTypeOf();

template <class T>
const FieldType* MakeFieldType() {
    // One descriptor exists per T, built on first use and kept until exit, so fields of the same
    // type share a raw pointer to it. For a vector of vectors of float, the outer initializer runs
    // the inner two, each with its own static.
    static FieldType ft = [] {
        FieldType f{};
        if constexpr (std::is_same_v<T, bool>) {
            f.kind = FieldKind::Bool;
        } else if constexpr (std::is_enum_v<T>) {
            // The loader writes enumerations through an int32_t pointer, so a one-byte enumeration
            // would have its neighbouring bytes overwritten.
            static_assert(sizeof(T) == 4, "enumerations stored in data are 32-bit");
            f.kind = FieldKind::Enum;
        } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int32_t>) {
            f.kind = FieldKind::Int;
        } else if constexpr (std::is_same_v<T, float>) {
            f.kind = FieldKind::Float;
        } else if constexpr (std::is_same_v<T, std::string>) {
            f.kind = FieldKind::String;
        } else if constexpr (std::is_same_v<T, Vector2>) {
            f.kind = FieldKind::Vector2;
        } else if constexpr (std::is_same_v<T, Vector3>) {
            f.kind = FieldKind::Vector3;
        } else if constexpr (std::is_same_v<T, Color>) {
            f.kind = FieldKind::Color;
        } else if constexpr (IsRef<T>::value) {
            using Target = typename IsRef<T>::Target;
            // The downcast is unchecked, so castComponent must have accepted a component first.
            // Null stays null through static_cast, which clears the reference.
            f.setRef = [](void* field, Object* target) {
                *static_cast<T*>(field) = Ref<Target>(static_cast<Target*>(target));
            };
            if constexpr (std::is_same_v<Target, GameObject>) {
                f.kind = FieldKind::ObjectRef;
                f.refTypeName = "GameObject";
            } else {
                static_assert(std::is_base_of_v<Component, Target>,
                              "Ref fields target objects or components");
                f.kind = FieldKind::ComponentRef;
                // dynamic_cast also accepts subclasses of Target, so a field of a base type can
                // hold them. The pointer handed back is the one passed in, not the cast result.
                f.castComponent = [](Component* c) -> Component* {
                    return dynamic_cast<Target*>(c) ? c : nullptr;
                };
                // How typeid spells a name depends on the compiler, so this text must not be
                // compared with registered names.
                f.refTypeName = typeid(Target).name();
            }
        } else if constexpr (IsAsset<T>::value) {
            using Target = typename IsAsset<T>::Target;
            f.kind = FieldKind::Asset;
            f.assetKind = Target::kAssetKind;
            f.setAsset = [](void* field, std::shared_ptr<void> a, const std::string& name) {
                *static_cast<T*>(field) = T(std::static_pointer_cast<Target>(std::move(a)), name);
            };
        } else if constexpr (IsVector<T>::value) {
            using E = typename IsVector<T>::Element;
            f.kind = FieldKind::Array;
            f.element = FieldTypeOf<E>();
            f.resize = [](void* field, size_t n) { static_cast<T*>(field)->resize(n); };
            // Needs real elements to point at, which rules out std::vector<bool>, whose operator[]
            // returns a proxy.
            f.at = [](void* field, size_t i) -> void* { return &(*static_cast<T*>(field))[i]; };
        } else if constexpr (std::is_base_of_v<CallbackListBase, T>) {
            f.kind = FieldKind::Callback;
            f.callbackList = [](void* field) -> CallbackListBase* { return static_cast<T*>(field); };
        } else {
            // The condition depends on T, so it fires only when this branch is instantiated.
            static_assert(sizeof(T) == 0, "this field type cannot be stored in scene data");
        }
        return f;
    }();
    return &ft;
}
template <class T>
const FieldType* FieldTypeOf() {
    return MakeFieldType<T>();
}

template <class M>
struct MemberTraits;
// The class deduced is the one that declares the member: &Derived::x has type F Base::* when x
// lives in Base. That is why Field and Op test for a base class and not for equality.
template <class C, class F>
struct MemberTraits<F C::*> {
    using Class = C;
    using Type = F;
};

template <class C, class A>
constexpr CallArgKind ArgKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return CallArgKind::Bool;
    else if constexpr (std::is_same_v<D, int> || std::is_enum_v<D>)
        return CallArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return CallArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return CallArgKind::String;
    else if constexpr (std::is_same_v<D, GameObject*>)
        return CallArgKind::Object;
    else
        static_assert(sizeof(D) == 0, "operation argument must be bool, int, float, string or GameObject*");
}

// The parentheses in return (a.s) make decltype(auto) yield a const reference, so the string is
// not copied here and a string_view parameter stays valid as long as the CallArg does. The members
// b, i and f come back by value.
template <class A>
decltype(auto) ArgFrom(const CallArg& a) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return a.b;
    else if constexpr (std::is_enum_v<D>)
        return static_cast<D>(a.i);
    else if constexpr (std::is_same_v<D, int>)
        return a.i;
    else if constexpr (std::is_same_v<D, float>)
        return a.f;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return (a.s);
    else
        return a.object.Get();
}

// Only non-const member functions that return void and take no argument or one match a
// specialization. Anything else finds no definition and fails to compile at the Op line.
template <auto M>
struct OpTraits;
template <class C, void (C::*M)()>
struct OpTraits<M> {
    using Class = C;
    static constexpr CallArgKind kind = CallArgKind::None;
    static void Invoke(Object* o, const CallArg&) { (static_cast<C*>(o)->*M)(); }
};
template <class C, class A, void (C::*M)(A)>
struct OpTraits<M> {
    using Class = C;
    static constexpr CallArgKind kind = ArgKindOf<C, A>();
    static void Invoke(Object* o, const CallArg& a) { (static_cast<C*>(o)->*M)(ArgFrom<A>(a)); }
};
}  // namespace detail

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& t) : t_(t) {}
    template <auto M>
    TypeBuilder& Field(std::string name) {
        using Tr = detail::MemberTraits<decltype(M)>;
        static_assert(std::is_base_of_v<typename Tr::Class, C>);
        t_.fields.push_back({std::move(name), detail::FieldTypeOf<typename Tr::Type>(),
                             [](Component* c) -> void* { return &(static_cast<C*>(c)->*M); }});
        return *this;
    }
    template <auto M>
    TypeBuilder& Op(std::string name) {
        using Tr = detail::OpTraits<M>;
        static_assert(std::is_base_of_v<typename Tr::Class, C>);
        // Goes down from Object to C first, then Tr::Invoke casts to the class that declares the
        // operation, which may be a base of C.
        t_.ops.push_back({std::move(name), Tr::kind, [](Object* o, const CallArg& a) {
                              Tr::Invoke(static_cast<C*>(static_cast<Component*>(o)), a);
                          }});
        return *this;
    }

private:
    TypeInfo& t_;
};

// The pointer hooks, in the bit order of TypeInfo::pointerHooks.
enum PointerHook : uint32_t {
    kPointerDown,
    kPointerUp,
    kPointerClick,
    kPointerDrag,
    kPointerEnter,
    kPointerExit
};

// Portable override test: `&C::Hook` names the class that last declared the hook, so
// it has Component's member type exactly when nobody overrode it.
template <class C>
constexpr uint32_t PointerHookMask() {
    using Hook = void (Component::*)(const PointerEvent&);
    // A class that overrides click and drag gets bits 2 and 3, so 4 + 8 = 12. An override in an
    // intermediate base counts too, because the member pointer then names that base.
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&C::OnPointerDown), Hook>) m |= 1u << kPointerDown;
    if constexpr (!std::is_same_v<decltype(&C::OnPointerUp), Hook>) m |= 1u << kPointerUp;
    if constexpr (!std::is_same_v<decltype(&C::OnPointerClick), Hook>) m |= 1u << kPointerClick;
    if constexpr (!std::is_same_v<decltype(&C::OnDrag), Hook>) m |= 1u << kPointerDrag;
    if constexpr (!std::is_same_v<decltype(&C::OnPointerEnter), Hook>) m |= 1u << kPointerEnter;
    if constexpr (!std::is_same_v<decltype(&C::OnPointerExit), Hook>) m |= 1u << kPointerExit;
    return m;
}

template <class C>
Component* CreateComponentOf() {
    if constexpr (std::is_abstract_v<C> || !std::is_default_constructible_v<C>)
        return nullptr;
    else
        return new C();
}

}  // namespace engine

// Two levels are needed because ## pastes its operands unexpanded: the outer macro first turns
// __LINE__ into its number. The names are unique per line, so two registrations cannot share one.
#define DH_CONCAT_INNER(a, b) a##b
#define DH_CONCAT(a, b) DH_CONCAT_INNER(a, b)

// Registers component type `Type` (deriving from `BaseType`) under its unqualified
// name; the braces that follow fill `t`, an engine::TypeBuilder<Type>.
#define DH_REGISTER_COMPONENT_NAMED(Type, BaseType, Name)                                     \
    static void DH_CONCAT(dhRegisterBody_, __LINE__)(::engine::TypeBuilder<Type> & t);        \
    static const bool DH_CONCAT(dhRegistered_, __LINE__) = [] {                               \
        auto& info = ::engine::TypeRegistry::Get().Add(Name, typeid(Type), typeid(BaseType)); \
        info.create = &::engine::CreateComponentOf<Type>;                                     \
        info.pointerHooks = ::engine::PointerHookMask<Type>();                                \
        ::engine::TypeBuilder<Type> builder(info);                                            \
        DH_CONCAT(dhRegisterBody_, __LINE__)(builder);                                        \
        return true;                                                                          \
    }();                                                                                      \
    static void DH_CONCAT(dhRegisterBody_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Type> & t)

// DH_REGISTER_COMPONENT(Door, Object) registers under "Door". Data refers to types by this text,
// so renaming the class changes what scenes must say unless the NAMED form keeps the old name.
#define DH_REGISTER_COMPONENT(Type, BaseType) DH_REGISTER_COMPONENT_NAMED(Type, BaseType, #Type)
