/*
 * Looks up types, fields and operations by name or type id at run time. Add fills the registry,
 * and the TypeInfo lookups walk from a type through its bases by asking that registry, so a base
 * that is not registered ends the walk early.
 */
#include "platform/core/Reflection.h"

#include "platform/core/GameObject.h"

namespace engine {

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry r;
    return r;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index id, std::type_index base) {
    // Each TypeInfo has its own allocation, so pointers held by the maps and by callers survive
    // growth of types_.
    auto info = std::make_unique<TypeInfo>(TypeInfo{std::move(name), id, base});
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byName_[raw->name] = raw;
    byId_[id] = raw;
    return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& t : types_) out.push_back(t.get());
    return out;
}

const TypeInfo& TypeRegistry::GameObjectType() const {
    // Built once and kept outside types_, so All does not list this instance.
    static TypeInfo info = [] {
        TypeInfo t{"GameObject", typeid(GameObject), typeid(void)};
        t.ops.push_back({"SetActive", CallArgKind::Bool,
                         [](Object* o, const CallArg& a) { static_cast<GameObject*>(o)->SetActive(a.b); }});
        return t;
    }();
    return info;
}

const TypeInfo* TypeInfo::Base() const {
    // A type naming itself as its base would otherwise make the walks endless.
    if (baseId == std::type_index(typeid(void)) || baseId == id) return nullptr;
    return TypeRegistry::Get().Find(baseId);
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // Starts at the type itself, so its field hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->Base())
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (auto& o : t->ops)
            if (o.name == n) return &o;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Compares addresses, and a type counts as being itself.
    for (const TypeInfo* t = this; t; t = t->Base())
        if (t == &other) return true;
    return false;
}

}  // namespace engine
