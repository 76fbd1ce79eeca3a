/// RendererSettings: the renderer's tunables (plain data, loaded by the program
/// from its settings or left at these defaults), and FrameStats: what the
/// last frame cost.
#pragma once

#include <filesystem>

#include <glm/glm.hpp>

namespace rc {

struct RendererSettings {
    /// Multisampling of the frame buffers (0, 2 or 4 samples per pixel); -1 picks
    /// 4 on a GPU and 0 on a software rasteriser (llvmpipe), where 4 costs 3× the frame time.
    int msaaSamples = -1;
    bool shadows = true;
    int shadowMapSize = 2048;     ///< texels per side
    float shadowDistance = 60.0f; ///< metres from the camera that get shadows
    /// The sun when the scene has no Light: the direction its light travels, colour, intensity.
    glm::vec3 defaultSunDirection{-0.35f, -0.8f, 0.45f};
    glm::vec4 defaultSunColor{1.0f, 0.96f, 0.88f, 1.0f};
    float defaultSunIntensity = 1.0f;
    std::filesystem::path regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::filesystem::path boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    /// Folder of sprite pictures ("<name>.png") for Images whose sprite is not built in.
    std::filesystem::path spriteDir;
    /// Slider parts, drawn by the renderer (rgba 0..1).
    glm::vec4 sliderTrackColor{0.10f, 0.12f, 0.16f, 0.65f};
    glm::vec4 sliderFillColor{1.0f, 0.72f, 0.16f, 1.0f};
    glm::vec4 sliderHandleColor{1.0f, 1.0f, 1.0f, 1.0f};
};

/// Counts of the last drawn frame.
struct FrameStats {
    int drawCalls = 0; ///< every draw call of the frame
    int shadowDrawCalls = 0;
    int sceneDrawCalls = 0; ///< opaque, sky, transparent and particles
    int uiDrawCalls = 0;
    int meshesDrawn = 0;  ///< mesh renderers in view
    int meshesCulled = 0; ///< mesh renderers outside the view
    int particles = 0;
    int triangles = 0;
    int uiQuads = 0;
};

} // namespace rc
