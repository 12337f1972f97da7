/*
 * Keeps one process-wide table of resolvers by asset kind, and separately maps logical asset paths
 * onto the file roots.
 */
#include "platform/core/Assets.h"

#include <filesystem>
#include <map>

#include "platform/core/Os.h"
#include "platform/files/Files.h"

namespace engine {

namespace {
std::map<std::string, AssetResolver, std::less<>>& Resolvers() {
    // Built on first use, so resolvers can register during static initialization in any order.
    static std::map<std::string, AssetResolver, std::less<>> r;
    return r;
}

std::string JoinDir(const std::string& dir, std::string_view rel) {
    // Works on the text alone: "a/b" with "../c" gives "a/c", whether or not it exists.
    return os::Utf8((os::PathFromUtf8(dir) / os::PathFromUtf8(rel)).lexically_normal());
}
}  // namespace

void RegisterAssetResolver(std::string_view kind, AssetResolver resolver) {
    // Registering a kind again replaces its resolver.
    Resolvers()[std::string(kind)] = std::move(resolver);
}

std::shared_ptr<void> ResolveAsset(std::string_view kind, const std::string& name, bool* kindKnown) {
    auto& r = Resolvers();
    auto it = r.find(kind);
    // Tells an unknown kind from a missing asset, as both return null.
    if (kindKnown) *kindKnown = it != r.end();
    if (it == r.end()) return nullptr;
    return it->second(name);
}

std::string AssetPath(std::string_view relative) {
    if (auto found = files::Find(relative)) return *found;
    const auto roots = files::Roots();
    // With no roots, the result is just the normalized relative path.
    return JoinDir(roots.empty() ? std::string() : roots.front(), relative);
}

std::string GeneratedAssetPath(std::string_view relative) {
    return AssetPath(relative);
}

}  // namespace engine
