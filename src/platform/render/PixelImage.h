/// PixelImage: an RGBA picture in memory (8 bits per channel, top row first),
/// and PNG files to and from it.
///
/// Frames read back from the renderer arrive as PixelImages; `writePng` stores
/// one (screenshots), `readPng` loads one (sprites, tests). Both report failures
/// as a Status and never throw. Plain value type.
#pragma once

#include "platform/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; ///< width × height × 4 bytes, row 0 at the top

    bool empty() const { return width <= 0 || height <= 0; }
    /// The pixel at column x, row y (0, 0 = top left); black outside the picture.
    glm::u8vec4 at(int x, int y) const;
    /// The same as 0..1 floats.
    glm::vec4 colorAt(int x, int y) const { return glm::vec4(at(x, y)) / 255.0f; }
    /// Number of distinct colours (stops counting at `limit`).
    int distinctColors(int limit = 1 << 20) const;
};

/// Writes a PNG; creates missing parent folders.
Status writePng(const std::filesystem::path& path, const PixelImage& image);
/// Reads a PNG (any channel count, converted to RGBA).
Status readPng(const std::filesystem::path& path, PixelImage& out);

} // namespace rc
