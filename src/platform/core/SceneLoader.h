/// SceneLoader: builds objects and components from scene files.
///
/// A scene file is JSON:
///   { "objects": [ <object>, ... ] }
/// An <object>:
///   { "name": "Panel", "id": "panel", "tag": "Untagged", "active": true,
///     "position": [x, y, z], "rotation": [ex, ey, ez] (local Euler degrees), "scale": [x, y, z],
///     "components": [ { "type": "GameManager", "id": "gm", "enabled": true,
///                       "fields": { "completePan": {"ref": "panel"}, ... } } ],
///     "children": [ <object>, ... ] }
/// or an included piece:
///   { "include": "pieces/loader.json", "id": "loader1", "name": ..., "active": ...,
///     "position": ..., "overrides": { "Arm/Blade": { "active": false,
///        "components": { "Type": { "field": value } } } } }
/// A piece file is { "object": <object> }. Ids inside a piece are local to each
/// inclusion: a reference from inside looks there first; from outside it is
/// written "loader1/innerId".
///
/// All objects are built under `holder` (an inactive object), so nothing goes
/// live during the load; references resolve once every object exists. Any
/// error — syntax, unknown type or field, wrong value type, missing reference,
/// include cycle — stops the load and is returned as "file: Object/Path: field: what".
/// The loader never throws and never crashes on bad input.
///
/// Files are read at every load; with `parsed` (the scene manager's, kept between loads)
/// a file whose bytes did not change since an earlier load is not parsed again. Without
/// it each file is parsed once per load.
#pragma once

#include "platform/core/Result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace rc {

class Object;
class ParsedFiles;
class Scene;
class TypeRegistry;

class SceneLoader {
  public:
    SceneLoader(const TypeRegistry& registry, std::filesystem::path contentDir,
                ParsedFiles* parsed = nullptr);

    Status loadFile(const std::string& file, Scene& scene, Object& holder);
    Status loadText(std::string_view text, const std::string& fileName, Scene& scene, Object& holder);

    /// Deepest include nesting accepted (guards against runaway files).
    static constexpr int kMaxIncludeDepth = 16;
    /// Deepest object nesting accepted.
    static constexpr int kMaxObjectDepth = 64;

  private:
    const TypeRegistry& registry_;
    std::filesystem::path contentDir_;
    ParsedFiles* parsed_ = nullptr;
};

} // namespace rc
