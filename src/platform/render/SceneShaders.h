/// GLSL ES 3.00 sources of the scene passes (the `#version` line is added when
/// they are built). Vertex attribute locations match SceneRenderer's layout:
/// 0 position, 1 normal, 2 uv; per instance 3-6 model matrix, 7-9 normal
/// matrix, 10 colour, 11 texture colour, 12 texture offset/scale, 13 material.
///
/// The mesh program is built in variants, one per texture kind, shininess and
/// shadow filter: SceneRenderer puts `#define TEXTURE_KIND k` (TextureKind),
/// `#define SHINY s` (0: every instance has shininess 0, no highlight) and
/// `#define SHADOW_TAPS n` (0: no shadows; 1 or 5 shadow-map taps) before both stages.
/// A software rasteriser runs every branch of a shader for every pixel (masked
/// lanes), so each variant holds only the code its pixels need.
#pragma once

namespace rc::shaders {

// The world position is made first and then projected, the same two steps on the same inputs as in
// kDepthVertex; invariant guarantees equal depth only while both shaders keep matching
// expressions, so change them together or pre-passed surfaces may fail the depth test. Texture
// coordinates are scaled before they are shifted: uv 0.5 with scale 4 and offset 1 gives 3.
// vNormal leaves here with whatever length the normal matrix gives it, so the shadow lookup
// normalises its own copy to keep uShadowNormalOffset in metres. shadowAt reads vShadow directly
// as map coordinates, so uShadowMatrix has to end in 0..1, not clip space.
inline constexpr const char* kMeshVertex = R"(
invariant gl_Position; // the same depth as the depth pre-pass (kDepthVertex) computes
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iColor2;
layout(location = 12) in vec4 iTexture;
layout(location = 13) in vec4 iMaterial;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset; // metres along the normal, against shadow acne
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
// Per instance: the same over the whole mesh, so not interpolated.
flat out vec4 vColor;
flat out vec4 vColor2;
flat out vec4 vMaterial;
#if SHADOW_TAPS > 0
out vec3 vShadow; // the shadow map's projection is orthographic: w is 1
#endif
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUv = aUv * iTexture.zw + iTexture.xy;
    // Linear colours for the plain, striped and chequered kinds (SceneRenderer converts them once
    // per instance); the noise kinds blend the colours as given, and make the blend linear.
    vColor = iColor;
    vColor2 = iColor2;
    vMaterial = iMaterial;
#if SHADOW_TAPS > 0
    vShadow = (uShadowMatrix * vec4(world.xyz + normalize(vNormal) * uShadowNormalOffset, 1.0)).xyz;
#endif
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
precision highp float;
precision highp int; // the noise hash needs 32-bit integers (the fragment stage's default is mediump)
precision highp sampler2DShadow;
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;    // linear, times intensity
uniform vec3 uSkyAmbient;    // linear
uniform vec3 uGroundAmbient; // linear
uniform vec3 uFogColor;      // linear
uniform vec3 uFog;           // start, end, on
uniform vec4 uShadowParams; // on, texel size, bias, fade start (fraction of the radius)
uniform vec4 uShadowSphere; // centre, radius
uniform sampler2DShadow uShadowMap;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;        // linear, except for the noise kinds (3, 4)
flat in vec4 vColor2;
flat in vec4 vMaterial;     // shininess, emission, receive shadows
#if SHADOW_TAPS > 0
in vec3 vShadow;
#endif
out vec4 outColor;

#if TEXTURE_KIND >= 3
// A value in 0..1 for a lattice point (whole numbers), from integer mixing: a sine-based hash
// costs a software rasteriser several times more and loses precision far from the origin.
float hash(vec2 p) {
    uvec2 q = uvec2(ivec2(p));
    uint h = q.x * 0x8da6b343u ^ q.y * 0xd8163841u;
    h = (h ^ (h >> 15u)) * 0x2c1b3c6du;
    h ^= h >> 12u;
    return float(h >> 8u) * (1.0 / 16777216.0);
}
float valueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
#endif
#if TEXTURE_KIND == 1 || TEXTURE_KIND == 2
// An anti-aliased square wave: 0 on the first half of each repeat, 1 on the second.
float band(float x) {
    float w = max(fwidth(x), 1e-4);
    float d = abs(fract(x) - 0.5);
    return 1.0 - smoothstep(0.25 - w, 0.25 + w, d);
}
#endif
// How much of the texture colour shows at this point (0 = base colour).
float pattern(vec2 uv) {
#if TEXTURE_KIND == 1
    return band(uv.x);
#elif TEXTURE_KIND == 2
    float a = band(uv.x), b = band(uv.y);
    return a + b - 2.0 * a * b;
#elif TEXTURE_KIND == 3
    float n = 0.55 * valueNoise(uv * vec2(4.0, 7.0)) + 0.45 * valueNoise(uv * vec2(9.0, 15.0) + 3.7);
    return smoothstep(0.42, 0.78, n);
#elif TEXTURE_KIND == 4
    float n = 0.5 * valueNoise(uv * 4.0) + 0.3 * valueNoise(uv * 11.0 + 1.3) + 0.2 * valueNoise(uv * 27.0 + 7.1);
    return clamp((n - 0.3) * 1.6, 0.0, 1.0);
#else
    return 0.0;
#endif
}
// c^2.2 and x^(1/2.2) on 0..1 to within 1.2/255 and 0.8/255 of the encoded colour, without pow:
// its logarithm and exponential are dear on a software rasteriser.
vec3 toLinear(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return c * c * (0.634897 + c * (0.567503 - 0.204781 * c));
}
vec3 toGamma(vec3 x) {
    vec3 s = sqrt(x);
    return 0.977391 * s + 0.084471 * sqrt(s) - 0.063342 * x;
}

#if SHADOW_TAPS > 0
float shadowAt(float nDotL) {
    if (uShadowParams.x < 0.5 || vMaterial.z < 0.5) return 1.0;
    vec3 p = vShadow;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = uShadowParams.z * (1.0 + 3.0 * (1.0 - clamp(nDotL, 0.0, 1.0)));
#if SHADOW_TAPS >= 5
    // Four taps around the point and one on it, each filtered over 2 × 2 texels.
    float t = uShadowParams.y * 1.25;
    float lit = 0.0;
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.94, -0.34) * t, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.94, 0.34) * t, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.34, 0.94) * t, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.34, -0.94) * t, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy, p.z - bias));
    lit *= 0.2;
#else
    // One tap filtered over 2 × 2 texels.
    float lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
#endif
    // Fade out towards the edge of the shadowed sphere so there is no hard border.
    float edge = length(vWorld - uShadowSphere.xyz) / uShadowSphere.w;
    return mix(lit, 1.0, smoothstep(uShadowParams.w, 1.0, edge));
}
#endif

void main() {
#if TEXTURE_KIND >= 3
    float k = pattern(vUv);
    vec4 base = mix(vColor, vColor2, k);
    vec3 albedo = toLinear(base.rgb);
#elif TEXTURE_KIND >= 1
    vec4 base = mix(vColor, vColor2, pattern(vUv));
    vec3 albedo = base.rgb;
#else
    vec4 base = vColor;
    vec3 albedo = base.rgb;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -uLightDirection;
    float nDotL = dot(n, toLight);
    float wrap = clamp((nDotL + 0.15) / 1.15, 0.0, 1.0);
#if SHADOW_TAPS > 0
    float shadow = shadowAt(nDotL);
#else
    float shadow = 1.0;
#endif
    vec3 sun = uLightColor * wrap * mix(0.25, 1.0, shadow);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 lit = albedo * (sun + ambient);
    vec3 toCamera = uCameraPosition - vWorld;
#if SHINY
    vec3 halfway = normalize(toLight + normalize(toCamera));
#if TEXTURE_KIND == 3
    float shininess = vMaterial.x + 0.5 * k; // water glints where its pattern shows
#else
    float shininess = vMaterial.x;
#endif
    float spec = pow(max(dot(n, halfway), 0.0), mix(8.0, 96.0, clamp(shininess, 0.0, 1.0))) * shininess * shadow
               * step(0.0, nDotL);
    lit += uLightColor * spec * 0.6;
#endif
    lit = mix(lit, albedo * 1.15, clamp(vMaterial.y, 0.0, 1.0));
    if (uFog.z > 0.5) {
        float d = length(toCamera);
        float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
        lit = mix(lit, uFogColor, f * f * (3.0 - 2.0 * f));
    }
    vec3 c = toGamma(clamp(lit, 0.0, 1.0));
    outColor = vec4(c * base.a, base.a);
}
)";

// Reads only the position and the model matrix, at the locations kMeshVertex uses for them, so the
// same vertex and instance layout serves both. The result is in clip space, -1..1, while
// kMeshVertex needs the same light projection moved to 0..1: a clip x of -0.5 has to be 0.25 in
// uShadowMatrix. If the two matrices drift apart, shadows slide off their casters. Positions need
// not match the mesh program bit for bit, because receivers compare with a bias and shift their
// own lookup along the normal.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uLightViewProjection * model * vec4(aPosition, 1.0);
}
)";

// The depth comes from gl_Position alone; the colour is a constant that matters only if a colour
// buffer is bound with writes enabled, where it would paint white. With no inputs, this stage
// links with a vertex stage whatever that passes on. It neither discards nor looks at alpha, so
// what is drawn with it leaves solid depth. The precision line stays because GLSL ES gives
// fragment floats no default.
inline constexpr const char* kShadowFragment = R"(
precision mediump float;
out vec4 outColor;
void main() { outColor = vec4(1.0); }
)";

// The camera's depth pre-pass: positions exactly as kMeshVertex makes them.
inline constexpr const char* kDepthVertex = R"(
invariant gl_Position;
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProjection;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
}
)";

// Three vertices without attributes make one triangle over the whole screen: ids 0, 1 and 2 give
// (-1, -1), (3, -1) and (-1, 3), whose overhang is clipped. Depth is exactly 1, the far plane, so
// over a buffer cleared to 1 the sky passes only if the depth test accepts equal values, and
// nearer meshes keep hiding it. Subtracting the near point from the far point cancels the camera's
// position and leaves a direction. vRay is not normalised here, since it interpolates linearly
// across the screen only at its full length; kSkyFragment normalises it.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vec4 near = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vRay = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Both branches give uHorizon at d.y = 0, so no seam shows there. Below it the ground colour is
// complete at d.y = -1/6, about 10 degrees down. The powers add up as 512 + 64 + 16 + 8 = 600 and
// 8 + 4 = 12. Clamping s1 at 0 matters because even powers would otherwise draw a second sun
// opposite the first. uLightDirection must have unit length: a length of 1.01 would multiply the
// disc's centre by nearly 400. Nothing passes through toGamma, so the colours are mixed and shown
// as given.
inline constexpr const char* kSkyFragment = R"(
precision highp float;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
in vec3 vRay;
out vec4 outColor;
void main() {
    vec3 d = normalize(vRay);
    vec3 c;
    if (d.y >= 0.0) {
        c = mix(uHorizon, uZenith, pow(d.y, 0.6));
    } else {
        c = mix(uHorizon, uGround, clamp(-d.y * 6.0, 0.0, 1.0));
    }
    // The sun's disc (sun^600) and glow (sun^12) by repeated squaring: exact, and far cheaper
    // than pow on a software rasteriser.
    float s1 = max(dot(d, -uLightDirection), 0.0);
    float s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32;
    float s512 = s64 * s64;
    s512 *= s512;
    s512 *= s512;
    c += uLightColor * (s512 * s64 * s16 * s8 * 0.9 + s8 * s4 * 0.18);
    outColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// Turns each corner in the sprite's own plane, then spreads it along the camera's right and up
// axes, so the sprite faces the camera whatever its rotation. The angle is in radians: a quarter
// turn takes corner (0.5, 0) to (0, 0.5). With corners at ±0.5, iPositionSize.w is the full width
// and vCorner spans -1..1, the range kParticleFragment shades by. vCorner keeps the unrotated
// corner, so the shading turns with the sprite. These locations are the particles' own layout, not
// the mesh one. The lower limit on the fog range avoids dividing by zero when start equals end.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec2 iRotationShape;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
uniform vec3 uFog;
out vec2 vCorner;
flat out vec4 vColor;
flat out float vShape;
out float vFog; // a sprite is small: its fog is worked out at the corners
void main() {
    float c = cos(iRotationShape.x), s = sin(iRotationShape.x);
    vec2 r = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y);
    vec3 world = iPositionSize.xyz + (uCameraRight * r.x + uCameraUp * r.y) * iPositionSize.w;
    vCorner = aCorner * 2.0;
    vColor = iColor;
    vShape = iRotationShape.y;
    float d = length(world - uCameraPosition);
    vFog = uFog.z > 0.5 ? clamp((d - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0) : 0.0;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// A shape above 0.5 fills the whole quad, shaded from 0.7 of its colour at the bottom to 1 at the
// top. Other shapes are soft discs: opaque up to radius 0.25, half at 0.625 and gone at 1, so the
// quad's corners are discarded. The discard limit of 0.003 is under one step of an 8-bit channel
// (1/255) and saves blending pixels that would barely show. Fog is mixed in before the
// multiplication by alpha, so a faint particle adds only its share of fog. There is no toGamma
// here, so uFogColor must be display-encoded, unlike the linear one in kMeshFragment.
inline constexpr const char* kParticleFragment = R"(
precision highp float;
uniform vec3 uFogColor;
in vec2 vCorner;
flat in vec4 vColor;
flat in float vShape;
in float vFog;
out vec4 outColor;
void main() {
    float a;
    vec3 c = vColor.rgb;
    if (vShape > 0.5) {
        a = 1.0;
        c *= 0.85 + 0.15 * vCorner.y;
    } else {
        float r = length(vCorner);
        a = 1.0 - smoothstep(0.25, 1.0, r);
    }
    a *= vColor.a;
    if (a <= 0.003) discard;
    c = mix(c, uFogColor, vFog);
    outColor = vec4(c * a, a);
}
)";

} // namespace rc::shaders
