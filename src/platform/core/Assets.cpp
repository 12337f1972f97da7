/*
 * Maps asset kinds to resolver functions in one process-wide table, and builds asset paths from
 * the current World's config or, without one, from folders fixed at build time. A lookup passes
 * the name to the kind's resolver and caches nothing itself.
 */
#include "platform/core/Assets.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/World.h"

namespace engine {

namespace {
std::map<std::string, AssetResolver, std::less<>>& Resolvers() {
    // Built on first use, so registration from another file's static initialiser finds the map
    // ready.
    static std::map<std::string, AssetResolver, std::less<>> r;
    return r;
}

std::string JoinDir(const std::string& dir, std::string_view rel) {
    // An absolute `rel` replaces `dir`. Normalising only edits text: "/a/b" with "../c" gives
    // "/a/c".
    std::filesystem::path p(dir);
    p /= std::string(rel);
    return p.lexically_normal().string();
}
}  // namespace

void RegisterAssetResolver(std::string_view kind, AssetResolver resolver) {
    Resolvers()[std::string(kind)] = std::move(resolver);
}

std::shared_ptr<void> ResolveAsset(std::string_view kind, const std::string& name, bool* kindKnown) {
    auto& r = Resolvers();
    auto it = r.find(kind);
    // Separates an unknown kind from a known one whose resolver returned null.
    if (kindKnown) *kindKnown = it != r.end();
    if (it == r.end()) return nullptr;
    return it->second(name);
}

std::string AssetPath(std::string_view relative) {
    World* w = World::CurrentOrNull();
    std::string dir =
        (w && !w->config().assetDir.empty()) ? w->config().assetDir : std::string(DH_SOURCE_DIR) + "/assets";
    return JoinDir(dir, relative);
}

std::string GeneratedAssetPath(std::string_view relative) {
    World* w = World::CurrentOrNull();
    std::string dir = (w && !w->config().generatedAssetDir.empty()) ? w->config().generatedAssetDir
                                                                    : std::string(DH_ASSET_BUILD_DIR);
    return JoinDir(dir, relative);
}

}  // namespace engine
