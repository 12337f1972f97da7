#pragma once
// Builds objects from scene data (see docs/scene-format.md). A scene file or a
// template that names an unknown type, field, operation or reference fails with one
// line: "<file>: <object path>: <field>: <what>".

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace engine {

class GameObject;
class World;
struct SceneRecord;

class SceneDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parsed scene data; opaque outside the loader. Cheap to instantiate many times.
class SceneData {
public:
    ~SceneData();
    // Reads and parses a file. Throws SceneDataError naming the file.
    static std::shared_ptr<SceneData> FromFile(const std::string& path);
    // Parses text (tests). `origin` names it in messages.
    static std::shared_ptr<SceneData> FromText(std::string_view json, std::string origin);
    const std::string& origin() const;
    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    SceneData();
    std::unique_ptr<Impl> impl_;
};

// A template: scene data with one root object, instantiated under a parent.
class Template {
public:
    static constexpr std::string_view kAssetKind = "template";
    explicit Template(std::shared_ptr<SceneData> data) : data_(std::move(data)) {}
    const SceneData& data() const { return *data_; }
    const std::shared_ptr<SceneData>& shared() const { return data_; }

private:
    std::shared_ptr<SceneData> data_;
};

// Builds every root object of `data` into `scene` (the active scene if null) and runs
// their creation hooks. Throws SceneDataError; nothing is left behind on failure.
void BuildScene(World& world, const SceneData& data, SceneRecord* scene = nullptr);

// Creates a copy of the template's root under `parent` (scene root if null) at a
// world position; references inside the template point at the copies.
GameObject* Instantiate(World& world, const Template& tmpl, GameObject* parent, Vector3 position);
GameObject* Instantiate(World& world, const Template& tmpl, GameObject* parent = nullptr);
// The same on the current world.
GameObject* Instantiate(const Template& tmpl, GameObject* parent, Vector3 position);

}  // namespace engine
