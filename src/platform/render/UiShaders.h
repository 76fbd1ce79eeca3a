/// GLSL ES 3.00 sources of the UI pass. One program draws every widget: the
/// shape kind travels per vertex (see UiRenderer.h for the vertex layout), so
/// panels, buttons, slider parts and text batch into few draw calls.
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
out vec4 vColor;
out vec4 vShape;
out vec2 vSize;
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
in vec4 vColor;
in vec4 vShape; // kind, parameter, fill method, fill amount
in vec2 vSize;  // pixels
out vec4 outColor;

float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float ellipse(vec2 p, vec2 r) { return (length(p / r) - 1.0) * min(r.x, r.y); }
float segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}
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
float fillMask() {
    int method = int(vShape.z + 0.5);
    float amount = vShape.w;
    if (method == 1) return step(vLocal.x, amount);
    if (method == 2) return step(vLocal.y, amount);
    if (method == 3) {
        vec2 d = vLocal - 0.5;
        float a = atan(d.x, d.y);
        if (a < 0.0) a += 6.2831853;
        return step(a / 6.2831853, amount);
    }
    return 1.0;
}
void main() {
    int kind = int(vShape.x + 0.5);
    vec2 p = (vLocal - 0.5) * vSize;
    vec2 hs = vSize * 0.5;
    float r = min(hs.x, hs.y);
    float d = -1.0;
    vec4 c = vColor;
    if (kind == 1) {
        d = roundBox(p, hs, min(vShape.y, r));
        c.rgb *= 1.0 + 0.07 * (vLocal.y - 0.5);
    } else if (kind == 2) {
        d = ellipse(p, hs);
    } else if (kind == 3) {
        float t = max(vShape.y, 1.0);
        d = abs(ellipse(p, hs) + t * 0.5) - t * 0.5;
    } else if (kind == 4) {
        int dir = int(vShape.y + 0.5);
        vec2 q = dir == 1 ? vec2(-p.y, p.x) : dir == 2 ? -p : dir == 3 ? vec2(p.y, -p.x) : p;
        d = arrow(q, r);
    } else if (kind == 5) {
        float s = texture(uFont, vUv).r;
        float w = max(fwidth(s), 1e-3) * 0.75;
        c.a *= smoothstep(0.5 - w, 0.5 + w, s);
    } else if (kind == 6) {
        c *= texture(uSprite, vUv);
    } else if (kind == 7) {
        float rim = abs(length(p) - r * 0.86) - r * 0.12;
        float hub = length(p) - r * 0.24;
        float w = r * 0.09;
        float spokes = min(segment(p, vec2(0.0), vec2(-r * 0.8, r * 0.08)), segment(p, vec2(0.0), vec2(r * 0.8, r * 0.08)));
        spokes = min(spokes, segment(p, vec2(0.0), vec2(0.0, -r * 0.8))) - w;
        d = min(min(rim, hub), spokes);
    }
    if (kind != 0 && kind != 5 && kind != 6) c.a *= clamp(0.5 - d, 0.0, 1.0);
    c.a *= fillMask();
    if (c.a <= 0.002) discard;
    outColor = vec4(c.rgb * c.a, c.a);
}
)";

} // namespace rc::shaders
