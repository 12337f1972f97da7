#pragma once
// The sprites of the art atlases (<generated assets>/art/<family>.json + .png), found
// by name ("floor_wood" or "house/floor_wood"). Each name resolves to one shared
// Sprite for the whole run; its texture is filled in while a renderer is attached and
// cleared when it goes, so headless runs resolve sprites without any texture.
// A missing name resolves to a magenta and black checker marked placeholder, logged
// once per name.

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace engine {

class SpriteLibrary {
public:
    static SpriteLibrary& Get();

    // Never null: the sprite, or the placeholder standing in for it.
    std::shared_ptr<Sprite> Find(const std::string& name);
    bool Contains(const std::string& name);
    std::vector<std::string> Names();

    // Textures come from this renderer until it is detached (main thread). One
    // renderer at a time: attaching another detaches the previous one.
    void AttachRenderer(Renderer* renderer);
    void DetachRenderer(Renderer* renderer);
    // Loads the textures of atlases resolved from other threads (main thread, per frame).
    void PrepareTextures();
    // Forgets the loaded atlas tables (they are re-read on the next Find).
    void Reload();

private:
    struct Atlas {
        std::string family;
        std::string texturePath;
        std::vector<std::shared_ptr<Sprite>> sprites;
        std::shared_ptr<Texture> texture;
        bool wanted = false;  // a sprite of it was resolved
        bool failed = false;
    };
    struct Entry {
        std::shared_ptr<Sprite> sprite;
        int atlas = -1;  // -1: placeholder
    };
    void LoadIndexLocked();
    void LoadTextureLocked(Atlas& atlas);
    std::shared_ptr<Texture> CheckerLocked();
    bool OnRenderThread() const;

    std::recursive_mutex mutex_;
    std::string loadedDir_;  // the asset roots the index was read from
    bool indexLoaded_ = false;
    std::vector<Atlas> atlases_;
    std::unordered_map<std::string, Entry> byName_;
    std::vector<std::shared_ptr<Sprite>> placeholders_;
    Renderer* renderer_ = nullptr;
    std::shared_ptr<Texture> checker_;
    std::thread::id renderThread_;
};

}  // namespace engine
