#pragma once
// Image files as plain RGBA bytes (rows from the top), for screenshots, tools and tests.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Reads a PNG (or any format SDL_image knows); false (logged) when unreadable.
bool LoadImageFile(const std::string& path, ImageData& out);
// Writes a PNG; false (logged) on failure.
bool SaveImageFile(const std::string& path, const ImageData& image);

}  // namespace engine
