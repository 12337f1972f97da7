#include "platform/core/SceneLoader.h"

#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using nlohmann::json;

namespace engine {

struct SceneData::Impl {
    std::string origin;
    json doc;
};

SceneData::SceneData() : impl_(std::make_unique<Impl>()) {}
SceneData::~SceneData() = default;
const std::string& SceneData::origin() const {
    return impl_->origin;
}

std::shared_ptr<SceneData> SceneData::FromText(std::string_view text, std::string origin) {
    std::shared_ptr<SceneData> d(new SceneData());
    d->impl_->origin = std::move(origin);
    try {
        d->impl_->doc = json::parse(text);
    } catch (const json::parse_error& e) {
        throw SceneDataError(d->impl_->origin + ": -: -: not valid JSON (" + e.what() + ")");
    }
    if (!d->impl_->doc.is_object() || !d->impl_->doc.contains("objects") ||
        !d->impl_->doc["objects"].is_array())
        throw SceneDataError(d->impl_->origin + ": -: objects: expected an \"objects\" array at the top");
    return d;
}

std::shared_ptr<SceneData> SceneData::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneDataError(path + ": -: -: cannot open the file");
    std::stringstream buf;
    buf << in.rdbuf();
    return FromText(buf.str(), path);
}

namespace {

// Templates by name, loaded once from <assets>/templates/<name>.json.
std::shared_ptr<void> ResolveTemplate(const std::string& name) {
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<Template>> cache;
    std::lock_guard lock(m);
    std::string path = AssetPath("templates/" + name + ".json");
    auto key = path;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::ifstream probe(path);
    if (!probe) return nullptr;
    auto t = std::make_shared<Template>(SceneData::FromFile(path));
    cache[key] = t;
    return t;
}
const bool kTemplateResolver = [] {
    RegisterAssetResolver(Template::kAssetKind, &ResolveTemplate);
    return true;
}();

struct Context {
    const SceneData* data;
    std::unordered_map<std::string, GameObject*> byPath;
};

struct PendingFields {
    Component* component;
    const TypeInfo* type;
    const json* desc;
    Context* ctx;
    std::string objectPath;
};

class Builder {
public:
    explicit Builder(World& w) : world_(w) {}

    [[noreturn]] void Fail(const Context& ctx, const std::string& path, const std::string& field,
                           const std::string& what) {
        throw SceneDataError(ctx.data->origin() + ": " + (path.empty() ? "-" : path) + ": " +
                             (field.empty() ? "-" : field) + ": " + what);
    }

    Context* NewContext(const SceneData& d) {
        contexts_.push_back(std::make_unique<Context>(Context{&d, {}}));
        return contexts_.back().get();
    }

    static Vector3 ReadVec(const json& v, bool* ok) {
        *ok = true;
        if (v.is_array() && (v.size() == 2 || v.size() == 3)) {
            for (auto& e : v)
                if (!e.is_number()) *ok = false;
            if (!*ok) return {};
            return {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 0.0f};
        }
        if (v.is_object()) {
            Vector3 r;
            for (auto& [k, e] : v.items()) {
                if (!e.is_number())
                    *ok = false;
                else if (k == "x")
                    r.x = e.get<float>();
                else if (k == "y")
                    r.y = e.get<float>();
                else if (k == "z")
                    r.z = e.get<float>();
                else
                    *ok = false;
            }
            return r;
        }
        *ok = false;
        return {};
    }

    // Builds one object description (recursively). `outerCtx`/`outerPrefix`: where the
    // object's path is also registered when it comes from a template instance.
    GameObject* BuildObject(const json& d, GameObject* parent, Context* ctx, const std::string& parentPath,
                            Context* outerCtx, const std::string& outerParentPath, int depth) {
        if (!d.is_object()) Fail(*ctx, parentPath, "", "an object description must be a JSON object");
        if (depth > 64)
            Fail(*ctx, parentPath, "", "objects nested too deeply (or a template includes itself)");
        auto nameIt = d.find("name");
        if (nameIt == d.end() || !nameIt->is_string())
            Fail(*ctx, parentPath, "name", "every object needs a \"name\" string");
        const std::string& name = nameIt->get_ref<const std::string&>();
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        std::string outerPath =
            outerCtx ? (outerParentPath.empty() ? name : outerParentPath + "/" + name) : "";

        GameObject* obj = nullptr;
        if (auto t = d.find("template"); t != d.end()) {
            if (!t->is_string()) Fail(*ctx, path, "template", "expected a template name");
            const std::string& tname = t->get_ref<const std::string&>();
            auto tmpl = std::static_pointer_cast<Template>(ResolveAsset(Template::kAssetKind, tname));
            if (!tmpl) Fail(*ctx, path, "template", "missing template '" + tname + "'");
            keepAlive_.push_back(tmpl);
            const json& tdoc = tmpl->data().impl().doc["objects"];
            if (tdoc.size() != 1)
                Fail(*ctx, path, "template", "template '" + tname + "' must have exactly one root object");
            Context* inner = NewContext(tmpl->data());
            // The instance's objects are reachable from this file by this file's paths.
            obj = BuildObject(tdoc[0], parent, inner, "", ctx, parentPath, depth + 1);
            obj->name = name;
            ctx->byPath[path] = obj;
            if (outerCtx) outerCtx->byPath[outerPath] = obj;
        } else {
            obj = world_.CreateObject(name, parent);
            if (!parent) roots_.push_back(obj);
            ctx->byPath[path] = obj;
            if (outerCtx) outerCtx->byPath[outerPath] = obj;
        }

        for (auto& [key, v] : d.items()) {
            if (key == "name" || key == "template" || key == "components" || key == "children") continue;
            if (key == "tag") {
                if (!v.is_string()) Fail(*ctx, path, key, "expected a string");
                obj->tag = v.get<std::string>();
            } else if (key == "layer") {
                if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31)
                    Fail(*ctx, path, key, "expected an integer from 0 to 31");
                obj->SetLayer(v.get<int>());
            } else if (key == "active") {
                if (!v.is_boolean()) Fail(*ctx, path, key, "expected true or false");
                obj->SetActive(v.get<bool>());
            } else if (key == "position") {
                bool ok;
                Vector3 p = ReadVec(v, &ok);
                if (!ok) Fail(*ctx, path, key, "expected [x, y] or [x, y, z]");
                obj->transform().SetLocalPosition(p);
            } else if (key == "rotation") {
                if (!v.is_number()) Fail(*ctx, path, key, "expected degrees as a number");
                obj->transform().SetLocalRotation(v.get<float>());
            } else if (key == "scale") {
                if (v.is_number()) {
                    float s = v.get<float>();
                    obj->transform().SetLocalScale({s, s, 1});
                } else {
                    bool ok;
                    Vector3 s = ReadVec(v, &ok);
                    if (!ok) Fail(*ctx, path, key, "expected a number, [x, y] or [x, y, z]");
                    if (v.is_array() && v.size() == 2) s.z = 1;
                    obj->transform().SetLocalScale(s);
                }
            } else if (key == "id" || key == "comment") {
                // Free-form, for people editing the file.
            } else {
                Fail(*ctx, path, key, "unknown key");
            }
        }

        if (auto cs = d.find("components"); cs != d.end()) {
            if (!cs->is_array()) Fail(*ctx, path, "components", "expected an array");
            for (size_t i = 0; i < cs->size(); ++i) {
                const json& c = (*cs)[i];
                std::string where = "components[" + std::to_string(i) + "]";
                if (!c.is_object()) Fail(*ctx, path, where, "expected an object");
                auto ty = c.find("type");
                if (ty == c.end() || !ty->is_string())
                    Fail(*ctx, path, where + ".type", "missing component type");
                const std::string& tname = ty->get_ref<const std::string&>();
                const TypeInfo* type = TypeRegistry::Get().Find(tname);
                if (!type) Fail(*ctx, path, where + ".type", "unknown component type '" + tname + "'");
                if (!type->create)
                    Fail(*ctx, path, where + ".type", "'" + tname + "' cannot be created from data");
                Component* comp = obj->AddComponent(*type);
                if (auto en = c.find("enabled"); en != c.end()) {
                    if (!en->is_boolean()) Fail(*ctx, path, tname + ".enabled", "expected true or false");
                    comp->SetEnabled(en->get<bool>());
                }
                pending_.push_back({comp, type, &c, ctx, path});
            }
        }
        if (auto ch = d.find("children"); ch != d.end()) {
            if (!ch->is_array()) Fail(*ctx, path, "children", "expected an array");
            for (auto& c : *ch) BuildObject(c, obj, ctx, path, outerCtx, outerPath, depth + 1);
        }
        return obj;
    }

    GameObject* Resolve(Context& ctx, const std::string& objPath, const std::string& field, const json& v) {
        if (!v.is_string()) Fail(ctx, objPath, field, "expected an object path string or null");
        const std::string& p = v.get_ref<const std::string&>();
        auto it = ctx.byPath.find(p);
        if (it == ctx.byPath.end())
            Fail(ctx, objPath, field, "reference to '" + p + "' names no object in this file");
        return it->second;
    }

    CallArg ReadArg(Context& ctx, const std::string& objPath, const std::string& field, CallArgKind kind,
                    const json* v) {
        CallArg a;
        a.kind = kind;
        if (kind == CallArgKind::None) {
            if (v) Fail(ctx, objPath, field, "this operation takes no argument");
            return a;
        }
        if (!v) Fail(ctx, objPath, field, "this operation needs an argument");
        switch (kind) {
            case CallArgKind::Bool:
                if (!v->is_boolean()) Fail(ctx, objPath, field, "argument must be true or false");
                a.b = v->get<bool>();
                break;
            case CallArgKind::Int:
                if (!v->is_number_integer()) Fail(ctx, objPath, field, "argument must be an integer");
                a.i = v->get<int>();
                break;
            case CallArgKind::Float:
                if (!v->is_number()) Fail(ctx, objPath, field, "argument must be a number");
                a.f = v->get<float>();
                break;
            case CallArgKind::String:
                if (!v->is_string()) Fail(ctx, objPath, field, "argument must be a string");
                a.s = v->get<std::string>();
                break;
            case CallArgKind::Object:
                if (!v->is_null()) a.object = Resolve(ctx, objPath, field, *v);
                break;
            case CallArgKind::None:
                break;
        }
        return a;
    }

    void ReadValue(Context& ctx, const std::string& objPath, const std::string& field, const FieldType& ft,
                   void* addr, const json& v) {
        switch (ft.kind) {
            case FieldKind::Bool:
                if (v.is_boolean())
                    *static_cast<bool*>(addr) = v.get<bool>();
                else if (v.is_number_integer() && (v.get<int>() == 0 || v.get<int>() == 1))
                    *static_cast<bool*>(addr) = v.get<int>() == 1;
                else
                    Fail(ctx, objPath, field, "expected true or false");
                break;
            case FieldKind::Int:
            case FieldKind::Enum:
                if (!v.is_number_integer()) Fail(ctx, objPath, field, "expected an integer");
                *static_cast<int32_t*>(addr) = v.get<int32_t>();
                break;
            case FieldKind::Float:
                if (!v.is_number()) Fail(ctx, objPath, field, "expected a number");
                *static_cast<float*>(addr) = v.get<float>();
                break;
            case FieldKind::String:
                if (!v.is_string()) Fail(ctx, objPath, field, "expected a string");
                *static_cast<std::string*>(addr) = v.get<std::string>();
                break;
            case FieldKind::Vector2:
            case FieldKind::Vector3: {
                bool ok;
                Vector3 r = ReadVec(v, &ok);
                if (!ok) Fail(ctx, objPath, field, "expected [x, y] or [x, y, z]");
                if (ft.kind == FieldKind::Vector2)
                    *static_cast<Vector2*>(addr) = Vector2(r);
                else
                    *static_cast<Vector3*>(addr) = r;
                break;
            }
            case FieldKind::Color: {
                Color c;
                if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
                    for (auto& e : v)
                        if (!e.is_number()) Fail(ctx, objPath, field, "colour channels must be numbers 0..1");
                    c = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                         v.size() == 4 ? v[3].get<float>() : 1};
                } else if (v.is_string() &&
                           (v.get_ref<const std::string&>().size() == 7 ||
                            v.get_ref<const std::string&>().size() == 9) &&
                           v.get_ref<const std::string&>()[0] == '#') {
                    const std::string& s = v.get_ref<const std::string&>();
                    auto hex = [&](size_t i) {
                        return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
                    };
                    try {
                        c = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
                    } catch (...) {
                        Fail(ctx, objPath, field, "bad colour '" + s + "'");
                    }
                } else {
                    Fail(ctx, objPath, field, "expected [r, g, b, a] (0..1) or \"#RRGGBBAA\"");
                }
                *static_cast<Color*>(addr) = c;
                break;
            }
            case FieldKind::ObjectRef:
                ft.setRef(addr, v.is_null() ? nullptr : Resolve(ctx, objPath, field, v));
                break;
            case FieldKind::ComponentRef: {
                if (v.is_null()) {
                    ft.setRef(addr, nullptr);
                    break;
                }
                const json* pathV = &v;
                std::string wantType;
                if (v.is_object()) {
                    auto p = v.find("path");
                    if (p == v.end()) Fail(ctx, objPath, field, "a component reference needs a \"path\"");
                    pathV = &*p;
                    if (auto t = v.find("type"); t != v.end() && t->is_string())
                        wantType = t->get<std::string>();
                }
                GameObject* target = Resolve(ctx, objPath, field, *pathV);
                Component* found = nullptr;
                for (auto& c : target->components()) {
                    if (!ft.castComponent(c.get())) continue;
                    if (!wantType.empty() && c->GetType().name != wantType) continue;
                    found = c.get();
                    break;
                }
                if (!found)
                    Fail(ctx, objPath, field,
                         "'" + pathV->get<std::string>() + "' has no component of the field's type" +
                             (wantType.empty() ? "" : " '" + wantType + "'"));
                ft.setRef(addr, found);
                break;
            }
            case FieldKind::Asset: {
                if (v.is_null()) break;
                if (!v.is_string()) Fail(ctx, objPath, field, "expected an asset name");
                const std::string& n = v.get_ref<const std::string&>();
                bool known = false;
                auto a = ResolveAsset(ft.assetKind, n, &known);
                if (!known)
                    Fail(ctx, objPath, field,
                         "no loader for assets of kind '" + std::string(ft.assetKind) + "'");
                if (!a) Fail(ctx, objPath, field, "missing " + std::string(ft.assetKind) + " '" + n + "'");
                ft.setAsset(addr, std::move(a), n);
                break;
            }
            case FieldKind::Array: {
                if (!v.is_array()) Fail(ctx, objPath, field, "expected an array");
                ft.resize(addr, v.size());
                for (size_t i = 0; i < v.size(); ++i)
                    ReadValue(ctx, objPath, field + "[" + std::to_string(i) + "]", *ft.element,
                              ft.at(addr, i), v[i]);
                break;
            }
            case FieldKind::Callback: {
                if (!v.is_array()) Fail(ctx, objPath, field, "expected an array of calls");
                CallbackListBase* list = ft.callbackList(addr);
                list->persistentCalls().clear();
                for (size_t i = 0; i < v.size(); ++i) {
                    const json& call = v[i];
                    std::string where = field + "[" + std::to_string(i) + "]";
                    if (!call.is_object()) Fail(ctx, objPath, where, "expected {target, component, op}");
                    auto t = call.find("target");
                    auto op = call.find("op");
                    if (t == call.end() || op == call.end() || !op->is_string())
                        Fail(ctx, objPath, where, "a call needs \"target\" and \"op\"");
                    GameObject* target = Resolve(ctx, objPath, where + ".target", *t);
                    PersistentCall pc;
                    const TypeInfo* type = nullptr;
                    Object* tobj = target;
                    std::string compName = "GameObject";
                    if (auto c = call.find("component");
                        c != call.end() && c->get<std::string>() != "GameObject") {
                        if (!c->is_string()) Fail(ctx, objPath, where + ".component", "expected a type name");
                        compName = c->get<std::string>();
                        const TypeInfo* want = TypeRegistry::Get().Find(compName);
                        if (!want)
                            Fail(ctx, objPath, where + ".component",
                                 "unknown component type '" + compName + "'");
                        Component* comp = nullptr;
                        for (auto& cc : target->components())
                            if (cc->GetType().IsA(*want)) {
                                comp = cc.get();
                                break;
                            }
                        if (!comp)
                            Fail(ctx, objPath, where + ".component",
                                 "'" + t->get<std::string>() + "' has no " + compName);
                        type = &comp->GetType();
                        tobj = comp;
                    } else {
                        type = &TypeRegistry::Get().GameObjectType();
                    }
                    const std::string& opName = op->get_ref<const std::string&>();
                    const OpInfo* info = type->FindOp(opName);
                    if (!info)
                        Fail(ctx, objPath, where + ".op", compName + " has no operation '" + opName + "'");
                    pc.dynamicArg = call.value("dynamic", false);
                    auto arg = call.find("arg");
                    pc.arg = pc.dynamicArg ? CallArg{info->arg}
                                           : ReadArg(ctx, objPath, where + ".arg", info->arg,
                                                     arg == call.end() ? nullptr : &*arg);
                    pc.target = tobj;
                    pc.op = info;
                    pc.description = t->get<std::string>() + "." + compName + "." + opName;
                    list->persistentCalls().push_back(std::move(pc));
                }
                break;
            }
        }
    }

    void FillFields() {
        for (auto& p : pending_) {
            for (auto& [key, v] : p.desc->items()) {
                if (key == "type" || key == "enabled" || key == "comment") continue;
                const FieldInfo* f = p.type->FindField(key);
                if (!f) Fail(*p.ctx, p.objectPath, p.type->name + "." + key, "unknown field");
                ReadValue(*p.ctx, p.objectPath, p.type->name + "." + key, *f->type, f->address(p.component),
                          v);
            }
        }
    }

    void Discard() {
        for (GameObject* r : roots_)
            if (r) world_.DiscardBuilt(r);
        roots_.clear();
    }

    World& world_;
    std::vector<std::unique_ptr<Context>> contexts_;
    std::vector<PendingFields> pending_;
    std::vector<GameObject*> roots_;  // created at the top level (no parent)
    std::vector<std::shared_ptr<Template>> keepAlive_;
};

}  // namespace

void BuildScene(World& world, const SceneData& data, SceneRecord* scene) {
    Builder b(world);
    Context* ctx = b.NewContext(data);
    world.BeginConstruction();
    std::vector<GameObject*> tops;
    try {
        for (auto& d : data.impl().doc["objects"])
            tops.push_back(b.BuildObject(d, nullptr, ctx, "", nullptr, "", 0));
        b.FillFields();
    } catch (...) {
        world.EndConstruction();
        b.Discard();
        throw;
    }
    world.EndConstruction();
    if (scene && scene != &world.activeScene()) {
        for (GameObject* t : tops) {
            world.UnregisterRoot(t);
            world.RegisterRoot(t, scene);
        }
    }
    for (GameObject* t : tops) world.ActivateBuilt(t);
}

GameObject* Instantiate(World& world, const Template& tmpl, GameObject* parent, Vector3 position) {
    GameObject* obj = Instantiate(world, tmpl, parent);
    if (obj) obj->transform().SetPosition(position);
    return obj;
}

GameObject* Instantiate(World& world, const Template& tmpl, GameObject* parent) {
    const json& objs = tmpl.data().impl().doc["objects"];
    if (objs.size() != 1) {
        Log::Error(tmpl.data().origin() + ": a template must have exactly one root object");
        return nullptr;
    }
    Builder b(world);
    Context* ctx = b.NewContext(tmpl.data());
    world.BeginConstruction();
    GameObject* root = nullptr;
    try {
        // Built at the root so a failure can discard it; re-parented below.
        root = b.BuildObject(objs[0], nullptr, ctx, "", nullptr, "", 0);
        b.FillFields();
    } catch (const SceneDataError& e) {
        world.EndConstruction();
        b.Discard();
        // A running game never crashes on data.
        Log::Error(e.what());
        return nullptr;
    }
    if (parent) {
        Vector3 local = root->transform().localPosition();
        float rot = root->transform().localRotation();
        root->SetParent(parent, false);
        root->transform().SetLocalPosition(local);
        root->transform().SetLocalRotation(rot);
    }
    world.EndConstruction();
    world.ActivateBuilt(root);
    return root;
}

GameObject* Instantiate(const Template& tmpl, GameObject* parent, Vector3 position) {
    return Instantiate(World::Current(), tmpl, parent, position);
}

}  // namespace engine
