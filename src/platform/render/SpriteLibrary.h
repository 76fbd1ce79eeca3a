/// SpriteLibrary: what an Image's `sprite` name draws.
///
/// Built-in shapes, drawn sharp at any size (names are not case-sensitive):
///   "" / "rect" / "white"                  a plain rectangle
///   "rounded" / "panel" / "button" / "card" rounded corners (12 canvas units)
///   "pill" / "capsule"                      fully rounded ends
///   "circle" / "dot" / "knob" / "handle"    an ellipse filling the rectangle
///   "ring"                                  an outlined ellipse
///   "arrowUp" / "arrowDown" / "arrowLeft" / "arrowRight"   an arrow head
///   "wheel" / "steeringWheel"               a steering wheel
/// Any other name is a picture "<name>.png" in the sprite folder, loaded on
/// first use; a name with neither draws a rounded rectangle and is logged once.
///
/// Owns the textures of loaded pictures. Used by the UI renderer with its GL
/// context current; main thread only.
#pragma once

#include "platform/render/GlObjects.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace rc {

enum class SpriteKind { Rect = 0, Rounded = 1, Ellipse = 2, Ring = 3, Arrow = 4, Picture = 6, Wheel = 7 };

struct Sprite {
    SpriteKind kind = SpriteKind::Rect;
    float parameter =
        0.0f; ///< rounded: corner radius (canvas units; < 0: half the height); arrow: direction 0-3
    unsigned texture = 0; ///< Picture: GL texture
};

class SpriteLibrary {
  public:
    explicit SpriteLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}
    /// The sprite of a name (see above).
    Sprite find(const std::string& name);
    /// The built-in shape of a name, or false when it is not built in.
    static bool builtIn(const std::string& name, Sprite& out);

  private:
    std::filesystem::path folder_;
    std::map<std::string, gl::Texture> pictures_;
    std::set<std::string> missing_;
};

} // namespace rc
