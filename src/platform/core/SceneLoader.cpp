/*
 * Turns JSON scene and template text into live GameObjects. SceneData parses and holds the
 * document; BuildScene and Instantiate run a Builder over it in two passes. BuildObject creates
 * objects and components and records each path, then FillFields writes the component fields, so
 * that a reference can name an object listed further down. Both passes run between
 * BeginConstruction and EndConstruction, and the built roots are activated only after that. On a
 * failure the roots built so far are discarded; BuildScene then throws a SceneDataError, while
 * Instantiate logs the error and returns null.
 */
#include "platform/core/SceneLoader.h"

#include <simdjson.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/files/Files.h"

namespace {
// Scene files are read with simdjson (fast DOM); nlohmann is used only to locate a
// syntax error for the message.
using El = simdjson::dom::element;
using ET = simdjson::dom::element_type;
// Every number the loader reads ends in a float or a 32-bit integer: a number that
// does not fit is refused like a value of the wrong kind, never wrapped or made infinite.
inline bool IsNum(El v) {
    // Integers need no range check, since even the largest 64-bit one, about 1.8e19, lies far
    // inside the float range. A double such as 1e39 is above the float maximum of about 3.4e38 and
    // is refused.
    switch (v.type()) {
        case ET::INT64:
        case ET::UINT64:
            return true;
        case ET::DOUBLE:
            return std::fabs(double(v)) <= std::numeric_limits<float>::max();
        default:
            return false;
    }
}
inline bool IsInt(El v) {
    // A number written as 5.0 is parsed as a double and refused although it is whole; 3000000000
    // is an integer but above 2147483647, so it is refused too.
    if (v.type() == ET::INT64) {
        const int64_t n = int64_t(v);
        return n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
    }
    return v.type() == ET::UINT64 && uint64_t(v) <= uint64_t(std::numeric_limits<int32_t>::max());
}
inline bool IsStr(El v) {
    return v.type() == ET::STRING;
}
inline bool IsBool(El v) {
    return v.type() == ET::BOOL;
}
inline bool IsNull(El v) {
    return v.type() == ET::NULL_VALUE;
}
inline bool IsArr(El v) {
    return v.type() == ET::ARRAY;
}
inline bool IsObj(El v) {
    return v.type() == ET::OBJECT;
}
inline double Num(El v) {
    switch (v.type()) {
        case ET::INT64:
            return static_cast<double>(int64_t(v));
        case ET::UINT64:
            return static_cast<double>(uint64_t(v));
        case ET::DOUBLE:
            return double(v);
        default:
            return 0;
    }
}
inline float Flt(El v) {
    return static_cast<float>(Num(v));
}
inline int64_t Int(El v) {
    return v.type() == ET::UINT64 ? static_cast<int64_t>(uint64_t(v)) : int64_t(v);
}
inline std::string_view Str(El v) {
    // The view points into the parser's own buffer, so text that must outlive the SceneData has to
    // be copied into a std::string.
    return std::string_view(v);
}
inline bool Bool(El v) {
    return bool(v);
}
inline std::optional<El> Find(El obj, std::string_view key) {
    El out;
    // The type test comes first, so asking an array, number or null for a key gives nullopt, the
    // same answer as for an absent key. Where a key is repeated, the first one is returned.
    if (obj.type() != ET::OBJECT || obj.get_object().at_key(key).get(out)) return std::nullopt;
    return out;
}
inline size_t Size(El arr) {
    return arr.get_array().size();
}
inline El At(El arr, size_t i) {
    return arr.get_array().at(i).value();
}
}  // namespace

namespace engine {

// doc and objects are handles into memory that parser owns. They are valid only while this parser
// lives and parses nothing else, which is why the three are kept together and the parser is used
// for one text.
struct SceneData::Impl {
    std::string origin;
    simdjson::dom::parser parser;
    El doc;
    El objects;
};

SceneData::SceneData() : impl_(std::make_unique<Impl>()) {}
SceneData::~SceneData() = default;
const std::string& SceneData::origin() const {
    return impl_->origin;
}

std::shared_ptr<SceneData> SceneData::FromText(std::string_view text, std::string origin) {
    std::shared_ptr<SceneData> d(new SceneData());
    Impl& m = *d->impl_;
    m.origin = std::move(origin);
    if (auto err = m.parser.parse(simdjson::padded_string(text)).get(m.doc)) {
        std::string where = simdjson::error_message(err);
        // The second parse runs only on failure. Should nlohmann accept what simdjson refused,
        // nothing is thrown here and where keeps the simdjson message.
        try {
            auto located = nlohmann::json::parse(text);  // throws with the position
            (void)located;
        } catch (const nlohmann::json::exception& e) {
            // A syntax error or a number that does not fit (1e400) alike.
            where = e.what();
        }
        throw SceneDataError(m.origin + ": not valid JSON (" + where + ")");
    }
    auto objs = Find(m.doc, "objects");
    if (!objs || !IsArr(*objs))
        throw SceneDataError(m.origin + ": objects: expected an \"objects\" array at the top");
    m.objects = *objs;
    return d;
}

std::shared_ptr<SceneData> SceneData::FromFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(os::PathFromUtf8(path), ec))
        throw SceneDataError(path + ": is a folder, not a scene file");
    std::string text, error;
    if (!files::ReadFullPath(path, text, &error)) throw SceneDataError(path + ": " + error);
    return FromText(text, path);
}

namespace {

// Templates by name, loaded once from <assets>/templates/<name>.json.
std::shared_ptr<void> ResolveTemplate(const std::string& name) {
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<Template>> cache;
    // The lock is held while the file is read, so two threads asking for one template cannot both
    // load it. Parsing does not resolve templates named inside the file; that happens in
    // BuildObject, so loading does not come back here under the lock.
    std::lock_guard lock(m);
    const auto found = files::Find("templates/" + name + ".json");
    if (!found) return nullptr;
    const std::string& key = *found;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // FromFile throws on a bad file before the cache is touched, so a failed load is not
    // remembered and the next request reads the file again.
    auto t = std::make_shared<Template>(SceneData::FromFile(key));
    cache[key] = t;
    return t;
}
const bool kTemplateResolver = [] {
    RegisterAssetResolver(Template::kAssetKind, &ResolveTemplate);
    return true;
}();

// One Context belongs to one use of a file. A template placed twice gets two, so a path inside it
// leads to the objects of its own instance, and its references cannot reach objects of the scene
// that uses it.
struct Context {
    const SceneData* data;
    std::unordered_map<std::string, GameObject*> byPath;
};

// A component that exists but whose fields are still unread. desc points into the document and ctx
// into the Builder, so neither may go away before FillFields has run.
struct PendingFields {
    Component* component;
    const TypeInfo* type;
    El desc;
    Context* ctx;
    std::string objectPath;
};

// A field's name for messages, built only when something fails.
struct Label {
    const Label* parent = nullptr;
    std::string_view text;
    long index = -1;
    // Parts are joined from the outermost inwards: a type "Path", its field "points" and an index
    // of 2 give "Path.points[2]". An index follows without a dot, and text is ignored where index
    // is set.
    std::string Str() const {
        std::string s = parent ? parent->Str() : std::string();
        if (index >= 0) return s + "[" + std::to_string(index) + "]";
        if (!s.empty() && !text.empty()) s += ".";
        return s + std::string(text);
    }
};

// Does the work for one BuildScene or Instantiate call and is not reused. BuildObject must have
// returned for every top-level object before FillFields starts, because Resolve sees only the
// paths registered so far.
class Builder {
public:
    explicit Builder(World& w) : world_(w) {}

    [[noreturn]] void Fail(const Context& ctx, const std::string& path, const std::string& field,
                           const std::string& what) {
        // "file: object: field: what", leaving out the parts there are none of.
        std::string line = ctx.data->origin() + ": ";
        if (!path.empty()) line += path + ": ";
        if (!field.empty()) line += field + ": ";
        throw SceneDataError(line + what);
    }
    [[noreturn]] void Fail(const Context& ctx, const std::string& path, const Label& field,
                           const std::string& what) {
        Fail(ctx, path, field.Str(), what);
    }

    // Each Context is allocated on its own, so the pointers held in pending_ and by running
    // BuildObject calls stay valid when contexts_ grows.
    Context* NewContext(const SceneData& d) {
        contexts_.push_back(std::make_unique<Context>(Context{&d, {}}));
        return contexts_.back().get();
    }

    static Vector3 ReadVec(El v, bool* ok) {
        *ok = true;
        // Two numbers leave the third component at 0: [3, 4] becomes (3, 4, 0).
        if (IsArr(v) && (Size(v) == 2 || Size(v) == 3)) {
            float c[3] = {0, 0, 0};
            size_t i = 0;
            for (El e : v.get_array()) {
                if (!IsNum(e)) {
                    *ok = false;
                    return {};
                }
                c[i++] = Flt(e);
            }
            return {c[0], c[1], c[2]};
        }
        if (IsObj(v)) {
            Vector3 r;
            // Keys may come in any order and some may be left out, but one unknown key or one
            // value that is no number spoils the whole vector, as ok is not set back to true.
            for (auto field : v.get_object()) {
                if (!IsNum(field.value))
                    *ok = false;
                else if (field.key == "x")
                    r.x = Flt(field.value);
                else if (field.key == "y")
                    r.y = Flt(field.value);
                else if (field.key == "z")
                    r.z = Flt(field.value);
                else
                    *ok = false;
            }
            return r;
        }
        *ok = false;
        return {};
    }

    // Builds one object description (recursively). `outerCtx`/`outerParentPath`: where
    // the object's path is also registered when it comes from a template instance.
    GameObject* BuildObject(El d, GameObject* parent, Context* ctx, const std::string& parentPath,
                            Context* outerCtx, const std::string& outerParentPath, int depth) {
        if (!IsObj(d)) Fail(*ctx, parentPath, "", "an object description must be a JSON object");
        // Child nesting and template inclusion both add 1 to depth. The outermost object has depth
        // 0 and depth 64 is still accepted; a template that includes itself ends in this message
        // instead of recursing without end.
        if (depth > 64)
            Fail(*ctx, parentPath, "", "objects nested too deeply (or a template includes itself)");
        auto nameV = Find(d, "name");
        if (!nameV || !IsStr(*nameV)) Fail(*ctx, parentPath, "name", "every object needs a \"name\" string");
        std::string name(Str(*nameV));
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        std::string outerPath =
            outerCtx ? (outerParentPath.empty() ? name : outerParentPath + "/" + name) : "";

        GameObject* obj = nullptr;
        // With a template, the object is first built whole from the template's file. The keys
        // beside "template" are then applied to that object below, so a tag or position given here
        // replaces the template's.
        if (auto t = Find(d, "template")) {
            if (!IsStr(*t)) Fail(*ctx, path, "template", "expected a template name");
            std::string tname(Str(*t));
            auto tmpl = std::static_pointer_cast<Template>(ResolveAsset(Template::kAssetKind, tname));
            if (!tmpl) Fail(*ctx, path, "template", "missing template '" + tname + "'");
            // pending_ will hold elements that point into this template's document, so the Builder
            // shares ownership of it until the build is over.
            keepAlive_.push_back(tmpl);
            El tobjs = tmpl->data().impl().objects;
            if (Size(tobjs) != 1)
                Fail(*ctx, path, "template", "template '" + tname + "' must have exactly one root object");
            Context* inner = NewContext(tmpl->data());
            // The instance's objects are reachable from this file by this file's paths.
            obj = BuildObject(At(tobjs, 0), parent, inner, "", ctx, parentPath, depth + 1);
            // The instance takes the name given here. inner still lists it under the template's
            // root name, so the template's references to its own root go on working.
            obj->name = name;
        } else {
            obj = world_.CreateObject(name, parent);
            if (!parent) roots_.push_back(obj);
        }
        // A later object with the same path takes over the entry, and references lead to that one,
        // as they are looked up only when all objects exist.
        ctx->byPath[path] = obj;
        if (outerCtx) outerCtx->byPath[outerPath] = obj;

        std::optional<El> components, children;
        // Keys take effect in file order, except that components and children are set aside:
        // components are added first and children built after them, wherever the two keys stand.
        for (auto field : d.get_object()) {
            std::string_view key = field.key;
            El v = field.value;
            if (key == "name" || key == "template" || key == "id" || key == "comment") continue;
            if (key == "components") {
                components = v;
            } else if (key == "children") {
                children = v;
            } else if (key == "tag") {
                if (!IsStr(v)) Fail(*ctx, path, "tag", "expected a string");
                obj->tag = std::string(Str(v));
            } else if (key == "layer") {
                if (!IsInt(v) || Int(v) < 0 || Int(v) > 31)
                    Fail(*ctx, path, "layer", "expected an integer from 0 to 31");
                obj->SetLayer(static_cast<int>(Int(v)));
            } else if (key == "active") {
                if (!IsBool(v)) Fail(*ctx, path, "active", "expected true or false");
                obj->SetActive(Bool(v));
            } else if (key == "position") {
                bool ok;
                Vector3 p = ReadVec(v, &ok);
                if (!ok) Fail(*ctx, path, "position", "expected [x, y] or [x, y, z]");
                obj->transform().SetLocalPosition(p);
            } else if (key == "rotation") {
                if (!IsNum(v)) Fail(*ctx, path, "rotation", "expected degrees as a number");
                obj->transform().SetLocalRotation(Flt(v));
            } else if (key == "scale") {
                // One number scales x and y alike and keeps z at 1, so 2 becomes (2, 2, 1).
                if (IsNum(v)) {
                    obj->transform().SetLocalScale({Flt(v), Flt(v), 1});
                } else {
                    bool ok;
                    Vector3 sc = ReadVec(v, &ok);
                    if (!ok) Fail(*ctx, path, "scale", "expected a number, [x, y] or [x, y, z]");
                    if (Size(v) == 2) sc.z = 1;
                    obj->transform().SetLocalScale(sc);
                }
            } else {
                Fail(*ctx, path, std::string(key), "unknown key");
            }
        }

        if (components) {
            if (!IsArr(*components)) Fail(*ctx, path, "components", "expected an array");
            size_t i = 0;
            for (El c : components->get_array()) {
                // The labels give the position counted from 0: the third component reports as
                // "components[2]" and its type as "components[2].type".
                Label where{nullptr, "components", -1};
                Label at{&where, "", static_cast<long>(i++)};
                if (!IsObj(c)) Fail(*ctx, path, at, "expected an object");
                auto ty = Find(c, "type");
                if (!ty || !IsStr(*ty)) Fail(*ctx, path, at.Str() + ".type", "missing component type");
                std::string_view tname = Str(*ty);
                const TypeInfo* type = TypeRegistry::Get().Find(tname);
                if (!type)
                    Fail(*ctx, path, at.Str() + ".type",
                         "unknown component type '" + std::string(tname) + "'");
                if (!type->create)
                    Fail(*ctx, path, at.Str() + ".type",
                         "'" + std::string(tname) + "' cannot be created from data");
                Component* comp = obj->AddComponent(*type);
                if (auto en = Find(c, "enabled")) {
                    if (!IsBool(*en)) Fail(*ctx, path, type->name + ".enabled", "expected true or false");
                    comp->SetEnabled(Bool(*en));
                }
                // Only type and enabled are read in this pass. The remaining keys may refer to
                // objects not built yet, so they wait for FillFields.
                pending_.push_back({comp, type, c, ctx, path});
            }
        }
        if (children) {
            if (!IsArr(*children)) Fail(*ctx, path, "children", "expected an array");
            for (El c : children->get_array()) BuildObject(c, obj, ctx, path, outerCtx, outerPath, depth + 1);
        }
        return obj;
    }

    // Paths are given in full from the top of the file, as in "Room/Door", and are not relative to
    // objPath, which serves only the message.
    GameObject* Resolve(Context& ctx, const std::string& objPath, const Label& field, El v) {
        if (!IsStr(v)) Fail(ctx, objPath, field, "expected an object path string or null");
        // Heterogeneous lookup is not available for this map; the key copy is small.
        auto it = ctx.byPath.find(std::string(Str(v)));
        if (it == ctx.byPath.end())
            Fail(ctx, objPath, field,
                 "reference to '" + std::string(Str(v)) + "' names no object in this file");
        return it->second;
    }

    CallArg ReadArg(Context& ctx, const std::string& objPath, const Label& field, CallArgKind kind,
                    std::optional<El> v) {
        CallArg a;
        a.kind = kind;
        // The operation decides the kind and the data has to match it: an argument for an
        // operation that takes none is as much an error as a missing one.
        if (kind == CallArgKind::None) {
            if (v) Fail(ctx, objPath, field, "this operation takes no argument");
            return a;
        }
        if (!v) Fail(ctx, objPath, field, "this operation needs an argument");
        switch (kind) {
            case CallArgKind::Bool:
                if (!IsBool(*v)) Fail(ctx, objPath, field, "argument must be true or false");
                a.b = Bool(*v);
                break;
            case CallArgKind::Int:
                if (!IsInt(*v)) Fail(ctx, objPath, field, "argument must be an integer");
                a.i = static_cast<int>(Int(*v));
                break;
            case CallArgKind::Float:
                if (!IsNum(*v)) Fail(ctx, objPath, field, "argument must be a number");
                a.f = Flt(*v);
                break;
            case CallArgKind::String:
                if (!IsStr(*v)) Fail(ctx, objPath, field, "argument must be a string");
                a.s = std::string(Str(*v));
                break;
            case CallArgKind::Object:
                if (!IsNull(*v)) a.object = Resolve(ctx, objPath, field, *v);
                break;
            case CallArgKind::None:
                break;
        }
        return a;
    }

    // Reads "#RRGGBB" or "#RRGGBBAA" with digits in either case, and leaves *out untouched on
    // failure. "#FF8000" gives 255, 128 and 0, divided by 255 to 1, about 0.502 and 0; alpha keeps
    // its starting value of 1.
    static bool ParseHexColor(std::string_view s, Color* out) {
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int v = 0;
            for (size_t k = 1 + i * 2; k < 3 + i * 2; ++k) {
                char c = s[k];
                int d = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
                if (d < 0) return false;
                v = v * 16 + d;
            }
            ch[i] = static_cast<float>(v) / 255.0f;
        }
        *out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }

    // Checks v against ft.kind and writes it into the memory at addr. The casts hold only if ft
    // describes what really lies at addr, so the two must come from the same FieldInfo, or from
    // ft.element and ft.at for array elements.
    void ReadValue(Context& ctx, const std::string& objPath, const Label& field, const FieldType& ft,
                   void* addr, El v) {
        switch (ft.kind) {
            case FieldKind::Bool:
                // The integers 0 and 1 are accepted as well as false and true; 2 and 1.0 are
                // refused.
                if (IsBool(v))
                    *static_cast<bool*>(addr) = Bool(v);
                else if (IsInt(v) && (Int(v) == 0 || Int(v) == 1))
                    *static_cast<bool*>(addr) = Int(v) == 1;
                else
                    Fail(ctx, objPath, field, "expected true or false");
                break;
            case FieldKind::Int:
            case FieldKind::Enum:
                // An enum is given by number and stored through an int32_t pointer, so an enum
                // field has to be 32 bits wide.
                if (!IsInt(v))
                    Fail(ctx, objPath, field, "expected an integer from -2147483648 to 2147483647");
                *static_cast<int32_t*>(addr) = static_cast<int32_t>(Int(v));
                break;
            case FieldKind::Float:
                if (!IsNum(v)) Fail(ctx, objPath, field, "expected a number that fits a float");
                *static_cast<float*>(addr) = Flt(v);
                break;
            case FieldKind::String:
                if (!IsStr(v)) Fail(ctx, objPath, field, "expected a string");
                *static_cast<std::string*>(addr) = std::string(Str(v));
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
                // Three channels give an opaque colour, since ch starts with alpha at 1. For other
                // values the IsStr test runs before ParseHexColor, because Str throws on anything
                // but a string.
                if (IsArr(v) && (Size(v) == 3 || Size(v) == 4)) {
                    float ch[4] = {1, 1, 1, 1};
                    size_t i = 0;
                    for (El e : v.get_array()) {
                        if (!IsNum(e)) Fail(ctx, objPath, field, "colour channels must be numbers 0..1");
                        ch[i++] = Flt(e);
                    }
                    c = {ch[0], ch[1], ch[2], ch[3]};
                } else if (!IsStr(v) || !ParseHexColor(Str(v), &c)) {
                    Fail(ctx, objPath, field, "expected [r, g, b, a] (0..1) or \"#RRGGBBAA\"");
                }
                *static_cast<Color*>(addr) = c;
                break;
            }
            case FieldKind::ObjectRef:
                ft.setRef(addr, IsNull(v) ? nullptr : Resolve(ctx, objPath, field, v));
                break;
            case FieldKind::ComponentRef: {
                if (IsNull(v)) {
                    ft.setRef(addr, nullptr);
                    break;
                }
                // A plain string is the path itself. The object form can add "type", which picks
                // one of several components that would all fit the field, such as two classes
                // derived from the field's type.
                El pathV = v;
                std::string wantType;
                if (IsObj(v)) {
                    auto p = Find(v, "path");
                    if (!p) Fail(ctx, objPath, field, "a component reference needs a \"path\"");
                    pathV = *p;
                    if (auto t = Find(v, "type"); t && IsStr(*t)) wantType = std::string(Str(*t));
                }
                GameObject* target = Resolve(ctx, objPath, field, pathV);
                Component* found = nullptr;
                // The first match in the target's component order wins. castComponent rules out
                // components that do not fit the field, while wantType compares the exact type
                // name, so naming a base class does not find a derived one.
                for (auto& c : target->components()) {
                    if (!ft.castComponent(c.get())) continue;
                    if (!wantType.empty() && c->GetType().name != wantType) continue;
                    found = c.get();
                    break;
                }
                if (!found)
                    Fail(ctx, objPath, field,
                         "'" + std::string(Str(pathV)) + "' has no component of the field's type" +
                             (wantType.empty() ? "" : " '" + wantType + "'"));
                ft.setRef(addr, found);
                break;
            }
            case FieldKind::Asset: {
                // null leaves the field as the component's creation set it, unlike the two
                // reference kinds, where null stores a null reference.
                if (IsNull(v)) break;
                if (!IsStr(v)) Fail(ctx, objPath, field, "expected an asset name");
                std::string n(Str(v));
                bool known = false;
                // known tells two failures apart: no loader for this kind at all, or a loader that
                // found nothing under the name.
                auto asset = ResolveAsset(ft.assetKind, n, &known);
                if (!known)
                    Fail(ctx, objPath, field,
                         "no loader for assets of kind '" + std::string(ft.assetKind) + "'");
                if (!asset)
                    Fail(ctx, objPath, field, "missing " + std::string(ft.assetKind) + " '" + n + "'");
                ft.setAsset(addr, std::move(asset), n);
                break;
            }
            case FieldKind::Array: {
                if (!IsArr(v)) Fail(ctx, objPath, field, "expected an array");
                // The array gets its full size first, because slot i has to be there before
                // ReadValue writes to ft.at(addr, i). An empty array resizes to 0 and skips the
                // loop.
                ft.resize(addr, Size(v));
                size_t i = 0;
                for (El e : v.get_array()) {
                    Label at{&field, "", static_cast<long>(i)};
                    ReadValue(ctx, objPath, at, *ft.element, ft.at(addr, i), e);
                    ++i;
                }
                break;
            }
            case FieldKind::Callback:
                ReadCalls(ctx, objPath, field, ft.callbackList(addr), v);
                break;
        }
    }

    void ReadCalls(Context& ctx, const std::string& objPath, const Label& field, CallbackListBase* list,
                   El v) {
        if (!IsArr(v)) Fail(ctx, objPath, field, "expected an array of calls");
        // Calls from the data replace the persistent calls already in the list; they are not added
        // to them.
        list->persistentCalls().clear();
        size_t i = 0;
        for (El call : v.get_array()) {
            Label where{&field, "", static_cast<long>(i++)};
            if (!IsObj(call)) Fail(ctx, objPath, where, "expected {target, component, op}");
            auto t = Find(call, "target");
            auto op = Find(call, "op");
            if (!t || !op || !IsStr(*op)) Fail(ctx, objPath, where, "a call needs \"target\" and \"op\"");
            Label targetLabel{&where, "target"};
            GameObject* target = Resolve(ctx, objPath, targetLabel, *t);
            // Without a "component" key, or with "GameObject" as its value, the call goes to the
            // object itself and its operation is looked up in the GameObject type.
            const TypeInfo* type = &TypeRegistry::Get().GameObjectType();
            Object* tobj = target;
            std::string compName = "GameObject";
            if (auto c = Find(call, "component"); c && !(IsStr(*c) && Str(*c) == "GameObject")) {
                Label compLabel{&where, "component"};
                if (!IsStr(*c)) Fail(ctx, objPath, compLabel, "expected a type name");
                compName = std::string(Str(*c));
                const TypeInfo* want = TypeRegistry::Get().Find(compName);
                if (!want) Fail(ctx, objPath, compLabel, "unknown component type '" + compName + "'");
                Component* comp = nullptr;
                // IsA accepts derived types, so a base class name finds the first component built
                // on it, unlike the "type" of a component reference.
                for (auto& cc : target->components())
                    if (cc->GetType().IsA(*want)) {
                        comp = cc.get();
                        break;
                    }
                if (!comp) Fail(ctx, objPath, compLabel, "'" + std::string(Str(*t)) + "' has no " + compName);
                // The component's real type replaces the named one, so an operation that only the
                // derived type has can be called through a base name.
                type = &comp->GetType();
                tobj = comp;
            }
            std::string opName(Str(*op));
            const OpInfo* info = type->FindOp(opName);
            if (!info)
                Fail(ctx, objPath, Label{&where, "op"}, compName + " has no operation '" + opName + "'");
            PersistentCall pc;
            auto dyn = Find(call, "dynamic");
            // Only a literal true counts as dynamic. The "arg" key is then not read, and the
            // stored argument carries just the kind that the operation expects.
            pc.dynamicArg = dyn && IsBool(*dyn) && Bool(*dyn);
            pc.arg = pc.dynamicArg
                         ? CallArg{info->arg}
                         : ReadArg(ctx, objPath, Label{&where, "arg"}, info->arg, Find(call, "arg"));
            pc.target = tobj;
            // A null targetType marks a call on the GameObject itself; for a component it holds
            // the real type found above.
            pc.targetType = tobj == target ? nullptr : type;
            pc.op = info;
            pc.description = std::string(Str(*t)) + "." + compName + "." + opName;
            list->persistentCalls().push_back(std::move(pc));
        }
    }

    void FillFields() {
        // Components are filled in the order they were created, so a template's come before those
        // that the instance adds beside it.
        for (auto& p : pending_) {
            for (auto field : p.desc.get_object()) {
                std::string_view key = field.key;
                if (key == "type" || key == "enabled" || key == "comment") continue;
                const FieldInfo* f = p.type->FindField(key);
                Label label{nullptr, key};
                Label typed{nullptr, p.type->name};
                Label full{&typed, key};
                if (!f) Fail(*p.ctx, p.objectPath, full, "unknown field");
                (void)label;
                ReadValue(*p.ctx, p.objectPath, full, *f->type, f->address(p.component), field.value);
            }
        }
    }

    void Discard() {
        // Only objects without a parent are listed; what hangs below them is left to DiscardBuilt.
        // pending_ still points at the discarded components, so FillFields must not be called
        // afterwards.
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
    // Each way out of this block has to call EndConstruction once, and on failure before Discard;
    // both catch branches and the line after them keep to that.
    try {
        for (El d : data.impl().objects.get_array())
            tops.push_back(b.BuildObject(d, nullptr, ctx, "", nullptr, "", 0));
        b.FillFields();
    } catch (const SceneDataError&) {
        // This error already starts with the file name, so it is passed on as it is. The branch
        // below adds the name to other exceptions, such as those simdjson throws.
        world.EndConstruction();
        b.Discard();
        throw;
    } catch (const std::exception& e) {
        // Nothing but the loader's own one line leaves the loader.
        world.EndConstruction();
        b.Discard();
        throw SceneDataError(data.origin() + ": " + e.what());
    }
    world.EndConstruction();
    // The roots change scene before they are activated, so code run by ActivateBuilt finds them in
    // the scene they belong to.
    if (scene && scene != &world.activeScene()) {
        for (GameObject* t : tops) {
            world.UnregisterRoot(t);
            world.RegisterRoot(t, scene);
        }
    }
    // Activation waits until every object is built, filled and registered, so the first one
    // activated already finds the others complete.
    for (GameObject* t : tops) world.ActivateBuilt(t);
}

// position is applied after the other overload has built and activated the object, so code that
// runs at activation still sees the template's position. A failed build gives null, which is
// passed on.
GameObject* Instantiate(World& world, const Template& tmpl, GameObject* parent, Vector3 position) {
    GameObject* obj = Instantiate(world, tmpl, parent);
    if (obj) obj->transform().SetPosition(position);
    return obj;
}

// Unlike BuildScene, it does not throw when the build fails: the error is logged and null
// returned, so callers have to test the result.
GameObject* Instantiate(World& world, const Template& tmpl, GameObject* parent) {
    El objs = tmpl.data().impl().objects;
    if (Size(objs) != 1) {
        Log::Error(tmpl.data().origin() + ": a template must have exactly one root object");
        return nullptr;
    }
    Builder b(world);
    Context* ctx = b.NewContext(tmpl.data());
    world.BeginConstruction();
    GameObject* root = nullptr;
    try {
        // Built at the root so a failure can discard it; re-parented below.
        root = b.BuildObject(At(objs, 0), nullptr, ctx, "", nullptr, "", 0);
        b.FillFields();
    } catch (const std::exception& e) {
        world.EndConstruction();
        b.Discard();
        // A running game never crashes on data.
        Log::Error(dynamic_cast<const SceneDataError*>(&e) ? std::string(e.what())
                                                           : tmpl.data().origin() + ": " + e.what());
        return nullptr;
    }
    if (parent) {
        // The template's own position and rotation are taken before SetParent and set again after
        // it, so they count relative to the new parent whatever the re-parenting does to them.
        Vector3 local = root->transform().localPosition();
        float rot = root->transform().localRotation();
        root->SetParent(parent, false);
        root->transform().SetLocalPosition(local);
        root->transform().SetLocalRotation(rot);
    }
    world.EndConstruction();
    // As in BuildScene, activation comes after EndConstruction; by now the object also stands
    // under its final parent.
    world.ActivateBuilt(root);
    return root;
}

GameObject* Instantiate(const Template& tmpl, GameObject* parent, Vector3 position) {
    return Instantiate(World::Current(), tmpl, parent, position);
}

}  // namespace engine
