// Compares pictures pixel by pixel: two PNG files, or every PNG of a folder (and its
// subfolders) with the one of the same path under another folder. A pixel differs
// when one of its red, green or blue channels is more than --tolerance (out of 255)
// from the other picture's; a pair matches when at most --share of its pixels differ
// (a fraction, 0.001 = 0.1 %). One line per pair with the largest channel
// difference, the share of differing pixels and the mean difference.
//
//   dh_image_compare [--tolerance N] [--share S] BEFORE AFTER
//
// Exit 0 when every pair matches, 1 when one does not (or is missing, or its size
// changed), 2 on bad arguments. Where pixels differ, the box round them is printed too.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

bool Load(const std::string& path, Image& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* s = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!s) {
        std::fprintf(stderr, "%s: cannot read (%s)\n", path.c_str(), IMG_GetError());
        return false;
    }
    out.w = s->w;
    out.h = s->h;
    out.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
    for (int y = 0; y < s->h; ++y)
        SDL_memcpy(&out.rgba[static_cast<size_t>(y) * s->w * 4],
                   static_cast<const uint8_t*>(s->pixels) + y * s->pitch, static_cast<size_t>(s->w) * 4);
    SDL_FreeSurface(s);
    return true;
}

bool Compare(const std::string& a, const std::string& b, const std::string& name, int tolerance,
             double share) {
    Image x, y;
    if (!Load(a, x) || !Load(b, y)) return false;
    if (x.w != y.w || x.h != y.h) {
        std::printf("%s: size %dx%d against %dx%d\n", name.c_str(), x.w, x.h, y.w, y.h);
        return false;
    }
    const size_t pixels = static_cast<size_t>(x.w) * x.h;
    size_t differing = 0;
    int largest = 0;
    double sum = 0;
    int bx0 = x.w, by0 = x.h, bx1 = -1, by1 = -1;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(static_cast<int>(x.rgba[i * 4 + c]) - static_cast<int>(y.rgba[i * 4 + c]));
            worst = std::max(worst, d);
            sum += d;
        }
        largest = std::max(largest, worst);
        if (worst > tolerance) {
            ++differing;
            const int px = static_cast<int>(i % static_cast<size_t>(x.w)),
                      py = static_cast<int>(i / static_cast<size_t>(x.w));
            bx0 = std::min(bx0, px), by0 = std::min(by0, py), bx1 = std::max(bx1, px),
            by1 = std::max(by1, py);
        }
    }
    const double part = pixels ? static_cast<double>(differing) / static_cast<double>(pixels) : 0.0;
    const bool ok = part <= share;
    std::printf("%-40s %s  largest %3d  over %d: %.4f %%  mean %.4f", name.c_str(), ok ? "match" : "DIFFERS",
                largest, tolerance, part * 100.0, pixels ? sum / (3.0 * static_cast<double>(pixels)) : 0.0);
    if (differing) std::printf("  in %d,%d-%d,%d", bx0, by0, bx1, by1);
    std::printf("\n");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int tolerance = 2;
    double share = 0.001;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--tolerance" || arg == "--share") && i + 1 < argc) {
            char* end = nullptr;
            const double v = std::strtod(argv[++i], &end);
            if (!end || *end || v < 0) {
                std::fprintf(stderr, "%s: not a number: %s\n", arg.c_str(), argv[i]);
                return 2;
            }
            if (arg == "--tolerance")
                tolerance = static_cast<int>(v);
            else
                share = v;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: dh_image_compare [--tolerance N] [--share S] BEFORE AFTER\n");
        return 2;
    }
    bool all = true;
    std::error_code ec;
    if (!fs::is_directory(paths[0], ec)) {
        all = Compare(paths[0], paths[1], fs::path(paths[0]).filename().string(), tolerance, share);
    } else {
        std::vector<std::string> names;
        for (auto it = fs::recursive_directory_iterator(paths[0], ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".png")
                names.push_back(fs::relative(it->path(), paths[0]).string());
        std::sort(names.begin(), names.end());
        for (const auto& n : names) {
            const fs::path other = fs::path(paths[1]) / n;
            if (!fs::exists(other, ec)) {
                std::printf("%-40s missing in %s\n", n.c_str(), paths[1].c_str());
                all = false;
                continue;
            }
            all = Compare((fs::path(paths[0]) / n).string(), other.string(), n, tolerance, share) && all;
        }
    }
    return all ? 0 : 1;
}
