/// GLSL ES 3.00 sources of the UI pass. The shape kind travels per vertex (see
/// UiRenderer.h for the vertex layout); the program is built once per kind and
/// fill, with `#define SHAPE_KIND k` and `#define FILL_MODE f` (0 none, 1
/// horizontal or vertical, 2 radial) put before both stages, so a pixel runs
/// only its own shape's code: a software rasteriser would otherwise run every
/// kind's code for every pixel. Colour, shape and size are the same at the four
/// corners of a quad, so they are not interpolated.
#pragma once

namespace rc::shaders {

inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec2 aSize;
uniform vec2 uViewport;
out vec2 vUv;
out vec2 vLocal;
flat out vec4 vColor;
flat out vec4 vShape;
flat out vec2 vSize;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vColor = aColor;
    vShape = aShape;
    vSize = aSize;
    gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
precision highp float;
uniform sampler2D uFont;
uniform sampler2D uSprite;
in vec2 vUv;
in vec2 vLocal;
flat in vec4 vColor;
flat in vec4 vShape; // kind, parameter, fill method, fill amount
flat in vec2 vSize;  // pixels
out vec4 outColor;

#if SHAPE_KIND == 1
float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
#endif
#if SHAPE_KIND == 2 || SHAPE_KIND == 3
float ellipse(vec2 p, vec2 r) { return (length(p / r) - 1.0) * min(r.x, r.y); }
#endif
#if SHAPE_KIND == 7
float segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}
#endif
#if SHAPE_KIND == 4
// Distance from the line a → b, positive outside a polygon whose corners run clockwise (y up).
float edge(vec2 p, vec2 a, vec2 b) {
    vec2 n = normalize(vec2(a.y - b.y, b.x - a.x));
    return dot(p - a, n);
}
// An arrow head pointing up, inside a square of half-size s (corners listed clockwise).
float arrow(vec2 p, float s) {
    vec2 tip = vec2(0.0, 0.75 * s), left = vec2(-0.8 * s, -0.55 * s), right = vec2(0.8 * s, -0.55 * s);
    return max(max(edge(p, tip, right), edge(p, right, left)), edge(p, left, tip));
}
#endif
float fillMask() {
#if FILL_MODE == 2
    vec2 d = vLocal - 0.5;
    float a = atan(d.x, d.y);
    if (a < 0.0) a += 6.2831853;
    return step(a / 6.2831853, vShape.w);
#elif FILL_MODE == 1
    // Horizontal (method 1) from the left, vertical (2) from the bottom.
    return step(vShape.z < 1.5 ? vLocal.x : vLocal.y, vShape.w);
#else
    return 1.0;
#endif
}
void main() {
    vec2 p = (vLocal - 0.5) * vSize;
    vec2 hs = vSize * 0.5;
    float r = min(hs.x, hs.y);
    float d = -1.0;
    vec4 c = vColor;
#if SHAPE_KIND == 1
    d = roundBox(p, hs, min(vShape.y, r));
    c.rgb *= 1.0 + 0.07 * (vLocal.y - 0.5);
#elif SHAPE_KIND == 2
    d = ellipse(p, hs);
#elif SHAPE_KIND == 3
    float t = max(vShape.y, 1.0);
    d = abs(ellipse(p, hs) + t * 0.5) - t * 0.5;
#elif SHAPE_KIND == 4
    int dir = int(vShape.y + 0.5);
    vec2 q = dir == 1 ? vec2(-p.y, p.x) : dir == 2 ? -p : dir == 3 ? vec2(p.y, -p.x) : p;
    d = arrow(q, r);
#elif SHAPE_KIND == 5
    float s = texture(uFont, vUv).r;
    float w = max(fwidth(s), 1e-3) * 0.75;
    c.a *= smoothstep(0.5 - w, 0.5 + w, s);
#elif SHAPE_KIND == 6
    c *= texture(uSprite, vUv);
#elif SHAPE_KIND == 7
    float rim = abs(length(p) - r * 0.86) - r * 0.12;
    float hub = length(p) - r * 0.24;
    float w = r * 0.09;
    float spokes = min(segment(p, vec2(0.0), vec2(-r * 0.8, r * 0.08)), segment(p, vec2(0.0), vec2(r * 0.8, r * 0.08)));
    spokes = min(spokes, segment(p, vec2(0.0), vec2(0.0, -r * 0.8))) - w;
    d = min(min(rim, hub), spokes);
#endif
#if SHAPE_KIND != 0 && SHAPE_KIND != 5 && SHAPE_KIND != 6
    c.a *= clamp(0.5 - d, 0.0, 1.0);
#endif
#if FILL_MODE != 0
    c.a *= fillMask();
#endif
    if (c.a <= 0.002) discard;
    outColor = vec4(c.rgb * c.a, c.a);
}
)";

} // namespace rc::shaders
