// A scene file whose objects nest `depth` deep, each the only child of the one
// above: the input of the loader's nesting limits.
#pragma once

#include <string>

namespace rc::test {

inline std::string nestedScene(int depth) {
    std::string t = R"({"objects": [)";
    for (int i = 0; i < depth; ++i)
        t += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i)
        t += "]}";
    return t + "]}";
}

} // namespace rc::test
