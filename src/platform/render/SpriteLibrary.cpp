/*
 * Turns a sprite name into something the UI renderer can draw: a built-in shape, a PNG from the
 * sprite folder, or a rounded rectangle as the fallback. find() tries them in that order and
 * remembers both loaded textures and failed names, so the disk is tried once per name. Loading a
 * picture makes GL calls and needs a current context.
 */
#include "platform/render/SpriteLibrary.h"

#include "platform/core/Log.h"
#include "platform/render/PixelImage.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cctype>

namespace rc {

namespace {

std::string lower(const std::string& s) {
    std::string out = s;
    // std::tolower is undefined for negative values, so each byte goes through unsigned char
    // first.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

constexpr float kCornerRadius = 12.0f;

} // namespace

bool SpriteLibrary::builtIn(const std::string& name, Sprite& out) {
    const std::string n = lower(name);
    out = Sprite{};
    if (n.empty() || n == "rect" || n == "white" || n == "square") {
        out.kind = SpriteKind::Rect;
    } else if (n == "rounded" || n == "panel" || n == "button" || n == "card" || n == "roundedrect") {
        out.kind = SpriteKind::Rounded;
        out.parameter = kCornerRadius;
    } else if (n == "pill" || n == "capsule") {
        out.kind = SpriteKind::Rounded;
        // A negative radius asks for fully rounded ends whatever the height of the widget.
        out.parameter = -1.0f;
    } else if (n == "circle" || n == "dot" || n == "knob" || n == "handle" || n == "disc") {
        out.kind = SpriteKind::Ellipse;
    } else if (n == "ring") {
        out.kind = SpriteKind::Ring;
    } else if (n == "arrow" || n == "arrowup") {
        out.kind = SpriteKind::Arrow;
    } else if (n == "arrowright") {
        out.kind = SpriteKind::Arrow;
        // Directions count clockwise in quarter turns: 0 up, 1 right, 2 down, 3 left.
        out.parameter = 1.0f;
    } else if (n == "arrowdown") {
        out.kind = SpriteKind::Arrow;
        out.parameter = 2.0f;
    } else if (n == "arrowleft") {
        out.kind = SpriteKind::Arrow;
        out.parameter = 3.0f;
    } else if (n == "wheel" || n == "steeringwheel") {
        out.kind = SpriteKind::Wheel;
    } else {
        return false;
    }
    return true;
}

Sprite SpriteLibrary::find(const std::string& name) {
    Sprite s;
    if (builtIn(name, s)) return s;
    // Picture names are matched exactly as written; only built-in names ignore case.
    if (auto it = pictures_.find(name); it != pictures_.end()) {
        s.kind = SpriteKind::Picture;
        s.texture = it->second.id();
        return s;
    }
    s.kind = SpriteKind::Rounded;
    s.parameter = kCornerRadius;
    if (missing_.count(name)) return s;
    PixelImage image;
    const std::filesystem::path file = folder_ / (name + ".png");
    std::error_code ec;
    // The error_code overload reports a file system error as "not there" instead of throwing. A
    // PNG that cannot be read is remembered as missing too.
    if (folder_.empty() || !std::filesystem::exists(file, ec) || !readPng(file, image)) {
        missing_.insert(name);
        logWarning("Sprite \"" + name + "\" is neither built in nor a picture in " +
                   (folder_.empty() ? std::string("(no sprite folder)") : folder_.string()) +
                   "; drawn as a rounded rectangle");
        return s;
    }
    gl::Texture tex = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, tex.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // The minifying filter set next samples mipmaps; without them the texture would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    s.kind = SpriteKind::Picture;
    // Read the id before the move: pictures_ then owns the texture, and the Sprite carries only
    // its number.
    s.texture = tex.id();
    pictures_.emplace(name, std::move(tex));
    return s;
}

} // namespace rc
