/*
 * Holds an RGBA picture's pixel queries and its PNG reading and writing through stb. The two
 * IMPLEMENTATION macros place stb's function bodies in this translation unit; defining them in a
 * second one would give duplicate symbols at link time.
 */
#include "platform/render/PixelImage.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <unordered_set>

namespace rc {

glm::u8vec4 PixelImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Four bytes per pixel, row by row: with width 4, pixel (1, 2) starts at (2 * 4 + 1) * 4 = 36.
    // Positions outside returned above with alpha 0 as well.
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

int PixelImage::distinctColors(int limit) const {
    std::unordered_set<uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // Packs red, green and blue into one key; alpha is left out, so pixels differing only in
        // alpha count as one colour.
        seen.insert(uint32_t(rgba[i]) | uint32_t(rgba[i + 1]) << 8 | uint32_t(rgba[i + 2]) << 16);
        if (int(seen.size()) >= limit) break;
    }
    return int(seen.size());
}

Status writePng(const std::filesystem::path& path, const PixelImage& image) {
    // The size check keeps stb from reading past the buffer when width and height do not match the
    // bytes.
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return Status::failure("writePng " + path.string() + ": the picture is empty");
    // With an error code create_directories reports failure without throwing; a folder that could
    // not be made then shows up as a failed write.
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4))
        return Status::failure("writePng " + path.string() + ": cannot write the file");
    return {};
}

Status readPng(const std::filesystem::path& path, PixelImage& out) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count.
    // out changes only after a successful load.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    if (!data) return Status::failure("readPng " + path.string() + ": " + stbi_failure_reason());
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return {};
}

} // namespace rc
