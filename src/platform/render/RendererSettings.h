/// RendererSettings: the renderer's tunables (plain data, loaded by the program
/// from its settings or left at these defaults), and FrameStats: what the
/// last frame cost.
#pragma once

#include <filesystem>
#include <string_view>

#include <glm/glm.hpp>

/// Folder of the DejaVu fonts: Debian's, or where a build packs its own copies (the browser build).
#ifndef RC_FONT_DIR
#define RC_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace rc {

struct RendererSettings {
    /// Multisampling of the frame buffers (0, 2 or 4 samples per pixel); -1 picks
    /// 4 on a GPU and 0 on a software rasteriser (llvmpipe), where 4 costs 3× the frame time.
    int msaaSamples = -1;
    bool shadows = true;
    /// Texels per side of the shadow map (256 to 4096); -1 picks 2048 on a GPU and
    /// 1024 on a software rasteriser, where filling and sampling a larger map costs
    /// several milliseconds a frame.
    int shadowMapSize = -1;
    /// Shadow-map taps per pixel: 5 (edges soft over about three texels) or 1 (soft
    /// over one texel; other values take the nearer of the two); -1 picks 5 on a
    /// GPU and 1 on a software rasteriser, where each tap costs about as much as
    /// the rest of the lighting.
    int shadowFilterTaps = -1;
    /// Draw the depth of the opaque flat-sided meshes (boxes, planes, wedges) before
    /// shading (1 on, 0 off), so that the pixels they hide are not shaded; -1: on
    /// for a software rasteriser, whose time goes into shading, off on a GPU,
    /// which rejects hidden pixels itself.
    int depthPrepass = -1;
    float shadowDistance = 60.0f; ///< metres from the camera that get shadows
    /// The sun when the scene has no Light: the direction its light travels, colour, intensity.
    glm::vec3 defaultSunDirection{-0.35f, -0.8f, 0.45f};
    glm::vec4 defaultSunColor{1.0f, 0.96f, 0.88f, 1.0f};
    float defaultSunIntensity = 1.0f;
    std::filesystem::path regularFont = RC_FONT_DIR "/DejaVuSans.ttf";
    std::filesystem::path boldFont = RC_FONT_DIR "/DejaVuSans-Bold.ttf";
    /// Folder of sprite pictures ("<name>.png") for Images whose sprite is not built in.
    std::filesystem::path spriteDir;
    /// Slider parts, drawn by the renderer (rgba 0..1).
    glm::vec4 sliderTrackColor{0.10f, 0.12f, 0.16f, 0.65f};
    glm::vec4 sliderFillColor{1.0f, 0.72f, 0.16f, 1.0f};
    glm::vec4 sliderHandleColor{1.0f, 1.0f, 1.0f, 1.0f};
};

/// Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
inline bool isSoftwareRasteriser(std::string_view glRenderer) {
    return glRenderer.find("llvmpipe") != std::string_view::npos ||
           glRenderer.find("softpipe") != std::string_view::npos ||
           glRenderer.find("SwiftShader") != std::string_view::npos;
}

/// The samples per pixel the settings ask for (before the GL's own limit), -1 resolved.
inline int msaaSamplesFor(const RendererSettings& s, bool software) {
    if (s.msaaSamples < 0) return software ? 0 : 4;
    return s.msaaSamples;
}

/// The shadow-map taps per pixel the settings ask for: 1 or 5, -1 resolved.
inline int shadowFilterTapsFor(const RendererSettings& s, bool software) {
    if (s.shadowFilterTaps < 0) return software ? 1 : 5;
    return s.shadowFilterTaps >= 3 ? 5 : 1;
}

/// Texels per side of the shadow map, -1 resolved and clamped to 256..4096.
inline int shadowMapSizeFor(const RendererSettings& s, bool software) {
    if (s.shadowMapSize < 0) return software ? 1024 : 2048;
    return s.shadowMapSize < 256 ? 256 : s.shadowMapSize > 4096 ? 4096 : s.shadowMapSize;
}

/// Whether the opaque flat-sided meshes draw their depth first, -1 resolved.
inline bool depthPrepassFor(const RendererSettings& s, bool software) {
    return s.depthPrepass < 0 ? software : s.depthPrepass != 0;
}

/// Counts of the last drawn frame.
struct FrameStats {
    int drawCalls = 0; ///< every draw call of the frame
    int shadowDrawCalls = 0;
    int depthDrawCalls = 0; ///< the depth pre-pass
    int sceneDrawCalls = 0; ///< opaque, sky, transparent and particles
    int uiDrawCalls = 0;
    int meshesDrawn = 0;  ///< mesh renderers in view
    int meshesCulled = 0; ///< mesh renderers outside the view
    int particles = 0;
    int triangles = 0;
    int uiQuads = 0;
};

} // namespace rc
