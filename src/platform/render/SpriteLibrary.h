#pragma once
// The sprites of the art atlases (<generated assets>/art/<family>.json + .png), found
// by name ("floor_wood" or "house/floor_wood"). Each name resolves to one shared
// Sprite for the whole run; its texture is filled in while a renderer is attached and
// cleared when it goes, so headless runs resolve sprites without any texture.
// A missing name resolves to a magenta and black checker marked placeholder, logged
// once per name.
//
// An atlas is read when a sprite of it is first resolved: at once (offscreen output,
// tests, screenshots: the frame that asks draws it), or in the background for a window,
// where its image is decoded on a worker and uploaded a band a frame, so that no frame
// waits for a large atlas (the game-over art is 4096x4096).

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/render/ImageFile.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace engine {

// What of a sprite's rectangle can show anything, measured from its atlas's pixels.
struct SpriteCoverage {
    RectI visible{0, 0, 0, 0};
    bool opaque = false;
    bool known = false;
};

class SpriteLibrary {
public:
    static SpriteLibrary& Get();
    ~SpriteLibrary();

    enum class Loading { Immediate, Background };
    void SetLoading(Loading mode);
    // An atlas is still being decoded or uploaded in the background.
    bool loading();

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
    // An image read on a worker; the worker is joined before the image goes.
    struct Decode {
        ~Decode();
        std::thread worker;
        std::atomic<bool> done{false};
        bool ok = false;
        ImageData image;
        std::vector<SpriteCoverage> visible;  // per sprite of the atlas, in order
    };
    struct Atlas {
        std::string family;
        std::string texturePath;
        std::vector<std::shared_ptr<Sprite>> sprites;
        std::shared_ptr<Texture> texture;
        bool wanted = false;  // a sprite of it was resolved
        bool failed = false;
        std::shared_ptr<Decode> decode;    // read in the background
        std::shared_ptr<Texture> partial;  // uploaded up to `uploadedRows`
        int uploadedRows = 0;
    };
    struct Entry {
        std::shared_ptr<Sprite> sprite;
        int atlas = -1;  // -1: placeholder
    };
    void LoadIndexLocked();
    void LoadTextureLocked(Atlas& atlas);
    void StartDecodeLocked(Atlas& atlas);
    // Uploads rows of a decoded atlas within `budget` bytes (taken from it); true when done.
    bool UploadLocked(Atlas& atlas, size_t& budget);
    void FinishTextureLocked(Atlas& atlas, std::shared_ptr<Texture> texture, const ImageData& image);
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
    Loading loading_ = Loading::Immediate;
};

}  // namespace engine
