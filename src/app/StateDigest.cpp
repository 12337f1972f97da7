/*
 * Walks the object trees of the active scene and then the persistent one, feeding names, active
 * flags and positions into one running 64-bit hash. StateHash returns that number alone, while
 * StateDigest sets it in a text line with the frame count, the scene, the object count and the
 * player's place. Both go through HashObjects, so they agree on the same world. The result depends
 * on the order of roots and children as well as on their values.
 */
#include "app/StateDigest.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "player/Player.h"

namespace duskhouse {

namespace {

struct Hasher {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    // Each byte is mixed in before the multiply, so the order of the calls is part of the result.
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void Float(float f) {
        const uint32_t u = std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f);  // -0 and 0 are one place
        Bytes(&u, sizeof u);
    }
};

// Parents before children, in child order: the same tree gives the same walk.
void Walk(const engine::GameObject& o, Hasher& hash, int& count) {
    hash.Bytes(o.name.data(), o.name.size());
    const unsigned char active = o.activeSelf() ? 1 : 0;
    hash.Bytes(&active, 1);
    const engine::Vector3 p = o.transform().position();
    hash.Float(p.x);
    hash.Float(p.y);
    hash.Float(p.z);
    ++count;
    for (const engine::GameObject* c : o.children()) Walk(*c, hash, count);
}

uint64_t HashObjects(engine::World& world, int& count) {
    Hasher hash;
    for (engine::SceneRecord* scene : {&world.activeScene(), &world.persistentScene()}) {
        // The +1 takes in the string's closing zero byte, which marks where the scene's name ends
        // and the first object's begins.
        hash.Bytes(scene->name.data(), scene->name.size() + 1);
        for (const engine::GameObject* root : scene->roots) Walk(*root, hash, count);
    }
    return hash.h;
}

}  // namespace

uint64_t StateHash(engine::World& world) {
    int count = 0;
    return HashObjects(world, count);
}

std::string StateDigest(engine::World& world) {
    int count = 0;
    const uint64_t hash = HashObjects(world, count);
    // This text stands when there is no player; otherwise snprintf replaces it, cutting at 96
    // bytes rather than overrunning.
    char child[96] = "child=none facing=none";
    if (Player* player = Player::Instance()) {
        const engine::Vector3 p = player->transform().position();
        std::snprintf(child, sizeof child, "child=%.3f,%.3f facing=%d", static_cast<double>(p.x),
                      static_cast<double>(p.y), player->CurrentFacing());
    }
    char line[512];
    std::snprintf(line, sizeof line, "digest frames=%llu scene=%s %s objects=%d hash=%016llx",
                  static_cast<unsigned long long>(world.time().frameCount), world.activeScene().name.c_str(),
                  child, count, static_cast<unsigned long long>(hash));
    return line;
}

}  // namespace duskhouse
