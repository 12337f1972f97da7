// Packs the rasterised sprites of one art family into a single atlas texture and
// writes the sprite table the game reads by name.
//
//   dh_atlas_pack --family house --out <build>/assets/art [--meta family.json] a.png b.png ...
//
// Output: <out>/<family>.png and <out>/<family>.json
//   { "family", "texture", "width", "height",
//     "sprites": [ { "name", "x", "y", "w", "h", "pivot": [px, py], "pixelsPerUnit" } ] }
// The optional family.json gives "pixelsPerUnit", a default "pivot" (0..1 from the
// bottom-left) and per-sprite overrides under "sprites": { "<name>": { ... } }.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// The padding is the total per axis, so half of it lies on each side of a sprite. Blit writes
// exactly one pixel beyond each edge, so kPadding / 2 must stay at least 1 or neighbouring borders
// would overwrite each other.
constexpr int kPadding = 2;  // each sprite keeps a 1-pixel extruded border against filtering bleed
constexpr int kMaxSize = 4096;

// The surface is a plain pointer that copies of an Entry share; main frees it once, after the
// sprite table is written. x and y are filled in by Pack and point at the sprite itself, inside
// its border.
struct Entry {
    std::string name;
    SDL_Surface* surface = nullptr;  // RGBA32
    int x = 0, y = 0;
    float pivotX = 0.5f, pivotY = 0.5f;
    float pixelsPerUnit = 100.0f;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "dh_atlas_pack: %s\n", message.c_str());
    return 1;
}

// Shelf packing into a width x height page; returns false when it does not fit.
bool Pack(std::vector<Entry*>& order, int width, int height) {
    // x and y are the corner of the next free slot, and shelf is the height of the tallest slot in
    // the current row. In a page 64 wide, sprites of 30x20, 28x18 and 10x10 take slots 32, 30 and
    // 12 wide: the first two land at (1,1) and (33,1), and the third would reach 74, so it opens a
    // new row at y = 22 and lands at (1,23).
    int x = 0, y = 0, shelf = 0;
    for (Entry* e : order) {
        int w = e->surface->w + kPadding, h = e->surface->h + kPadding;
        // A slot wider than the page would not fit on an empty row either, so starting a new one
        // cannot help.
        if (w > width) return false;
        if (x + w > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (y + h > height) return false;
        // Positions are written even when a later sprite fails to fit; the next attempt overwrites
        // them all from the start.
        e->x = x + kPadding / 2;
        e->y = y + kPadding / 2;
        x += w;
        shelf = std::max(shelf, h);
    }
    return true;
}

uint32_t* Pixel(SDL_Surface* s, int x, int y) {
    // The pitch counts bytes and may include row padding, so the row is stepped on a byte pointer
    // first; x then counts whole 32-bit pixels.
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch) + x;
}

void Blit(SDL_Surface* page, const Entry& e) {
    const int w = e.surface->w, h = e.surface->h;
    // Copy with a 1-pixel extrusion so linear filtering at the edges samples the sprite itself.
    for (int y = -1; y <= h; ++y) {
        for (int x = -1; x <= w; ++x) {
            // Coordinates one step outside the sprite clamp to its nearest edge pixel, which fills
            // the border and its corners. For w = 10, x = -1 reads column 0 and x = 10 reads
            // column 9.
            int sx = std::clamp(x, 0, w - 1), sy = std::clamp(y, 0, h - 1);
            int dx = e.x + x, dy = e.y + y;
            if (dx < 0 || dy < 0 || dx >= page->w || dy >= page->h) continue;
            *Pixel(page, dx, dy) = *Pixel(e.surface, sx, sy);
        }
    }
}

// Both elements are checked before either output is written, so on failure the caller's defaults
// stay untouched.
bool ReadPivot(const nlohmann::json& j, float& px, float& py) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    px = j[0].get<float>();
    py = j[1].get<float>();
    return true;
}

}  // namespace

// The steps run in a fixed order: read the options and metadata, load every sprite, choose a page
// size by trial packing, copy the pixels, then write the PNG and the table. Positions from Pack
// feed both the copy and the table, so nothing may repack in between.
int main(int argc, char** argv) {
    std::string family, outDir, metaPath;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, without a value, matches none of these branches and ends up
        // reported as unknown.
        if (a == "--family" && i + 1 < argc)
            family = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else if (a == "--meta" && i + 1 < argc)
            metaPath = argv[++i];
        else if (a.rfind("--", 0) == 0)
            return Fail("unknown option " + a);
        else
            inputs.push_back(a);
    }
    if (family.empty() || outDir.empty() || inputs.empty())
        return Fail("usage: dh_atlas_pack --family NAME --out DIR [--meta FILE] PNG...");

    // Starting from an empty object lets the lookups below fall back to their defaults when no
    // metadata file is given.
    nlohmann::json meta = nlohmann::json::object();
    if (!metaPath.empty()) {
        std::ifstream in(metaPath);
        try {
            meta = nlohmann::json::parse(in);
        } catch (const std::exception& ex) {
            return Fail(metaPath + ": " + ex.what());
        }
        if (!meta.is_object()) return Fail(metaPath + ": the top level must be an object");
    }
    float defaultPpu = meta.value("pixelsPerUnit", 100.0f);
    float defaultPx = 0.5f, defaultPy = 0.5f;
    if (meta.contains("pivot") && !ReadPivot(meta["pivot"], defaultPx, defaultPy))
        return Fail(metaPath + ": pivot: expected [x, y]");
    const nlohmann::json overrides = meta.value("sprites", nlohmann::json::object());

    std::vector<Entry> entries;
    int totalArea = 0, widest = 0;
    for (const auto& path : inputs) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return Fail(path + ": " + IMG_GetError());
        // Converting to one 32-bit format is what lets Pixel and Blit copy whole pixels without
        // looking at the source format.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        // The loaded surface is released before the result is checked, so it is freed on both
        // paths.
        SDL_FreeSurface(loaded);
        if (!rgba) return Fail(path + ": " + SDL_GetError());
        Entry e;
        e.name = std::filesystem::path(path).stem().string();
        e.surface = rgba;
        e.pixelsPerUnit = defaultPpu;
        e.pivotX = defaultPx;
        e.pivotY = defaultPy;
        // The lookup key is the file name without folder or extension. The contains test is
        // required, because operator[] on a const JSON object must not be given a missing key.
        if (overrides.contains(e.name)) {
            const auto& o = overrides[e.name];
            e.pixelsPerUnit = o.value("pixelsPerUnit", defaultPpu);
            if (o.contains("pivot") && !ReadPivot(o["pivot"], e.pivotX, e.pivotY))
                return Fail(metaPath + ": sprites." + e.name + ".pivot: expected [x, y]");
        }
        // Tested after the overrides are applied, so it covers the family default and the
        // per-sprite value alike.
        if (e.pixelsPerUnit <= 0) return Fail(metaPath + ": " + e.name + ": pixelsPerUnit must be above 0");
        // Area and width count the padding, since they are compared with the page size that Pack
        // has to fill.
        totalArea += (rgba->w + kPadding) * (rgba->h + kPadding);
        widest = std::max(widest, rgba->w + kPadding);
        entries.push_back(e);
    }
    // An override that matches no input only prints a warning; the atlas is still built.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        bool found =
            std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == it.key(); });
        if (!found)
            std::fprintf(stderr, "dh_atlas_pack: %s: sprites.%s: no such SVG\n", metaPath.c_str(),
                         it.key().c_str());
    }

    // Pointers are taken only once entries is complete, because a growing vector would move its
    // elements and leave them dangling.
    std::vector<Entry*> order;
    for (auto& e : entries) order.push_back(&e);
    // Tallest first keeps each shelf filled with sprites of similar height. The stable sort leaves
    // equal heights in input order, so the same inputs give the same layout.
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry* a, const Entry* b) { return a->surface->h > b->surface->h; });

    // The first guess is the smallest power of two that holds the widest slot and the summed area.
    // Ten 62x62 sprites need 40960 pixels, so the width goes from 64 to 256.
    int width = 64;
    while (width < widest || width * width < totalArea) width *= 2;
    int height = width;
    bool packed = false;
    while (width <= kMaxSize && !packed) {
        packed = Pack(order, width, height);
        if (!packed) {
            // Growth alternates between the axes and stays in powers of two: 256x256, then
            // 256x512, then 512x512.
            if (height == width)
                height *= 2;
            else
                width *= 2;
        }
    }
    if (!packed) return Fail(family + ": sprites do not fit in a " + std::to_string(kMaxSize) + " atlas");

    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!page) return Fail(SDL_GetError());
    // Zero bytes are transparent black, which is what the space between sprites keeps.
    SDL_memset(page->pixels, 0, page->pitch * page->h);
    for (const auto& e : entries) Blit(page, e);

    std::filesystem::create_directories(outDir);
    std::string pngOut = outDir + "/" + family + ".png";
    if (IMG_SavePNG(page, pngOut.c_str()) != 0) return Fail(pngOut + ": " + IMG_GetError());

    nlohmann::json out;
    out["family"] = family;
    out["texture"] = family + ".png";
    out["width"] = width;
    out["height"] = height;
    out["sprites"] = nlohmann::json::array();
    // The table follows the input order, since only the pointer list was sorted. Its rectangles
    // leave out the extruded border.
    for (const auto& e : entries) {
        out["sprites"].push_back({{"name", e.name},
                                  {"x", e.x},
                                  {"y", e.y},
                                  {"w", e.surface->w},
                                  {"h", e.surface->h},
                                  {"pivot", {e.pivotX, e.pivotY}},
                                  {"pixelsPerUnit", e.pixelsPerUnit}});
    }
    std::string jsonOut = outDir + "/" + family + ".json";
    std::ofstream os(jsonOut);
    os << out.dump(2) << "\n";
    // A file that could not be opened also leaves the stream in a failed state, so this one test
    // covers that case too.
    if (!os) return Fail(jsonOut + ": cannot write");

    for (auto& e : entries) SDL_FreeSurface(e.surface);
    SDL_FreeSurface(page);
    return 0;
}
