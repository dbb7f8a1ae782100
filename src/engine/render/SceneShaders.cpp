#include "engine/render/SceneShaders.h"

namespace ft::render::shaders {

namespace {

// Per vertex: position, normal, texture coordinate, colour (linear). Per instance: the model
// matrix, the colour (linear), the texture's scale and offset, and 1 / scale^2 per axis (a normal
// times it, then the model's rotation and scale, is the normal moved by the inverse transpose).
// Few values go on to the fragments: the software renderer sets up each one for every triangle on
// the thread that draws, so the shadow map coordinates are found per fragment from the position.
const char* const kLitVsBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aCol;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iTexST;
layout(location = 10) in vec4 iNrmScale;
uniform mat4 uViewProj;
out vec3 vNrm;
out vec4 vCol;
out vec3 vWorld;
#if TEXTURED
out vec2 vUv;
#endif
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNrm = mat3(m) * (aNrm * iNrmScale.xyz);
#if TEXTURED
  vUv = aUv * iTexST.xy + iTexST.zw;
#endif
  vCol = aCol * iColor;
  gl_Position = uViewProj * w;
}
)";

// Lights in linear light: the sun (times its shadow) and a hemisphere ambient; then a filmic curve
// and the screen's encoding; distance fog blends toward the fog colour as the screen shows it, so
// far objects melt into the horizon of the sky. Untextured surfaces (most models: vertex and part
// colours) get a program without the texture lookup. The screen's gamma (2.2) both ways is a fit
// made of square roots and products, within one step of 255 of the power it stands for: the
// software renderer spends on a power what the rest of the lighting costs.
const char* const kLitFsBody = R"(
in vec3 vNrm;
in vec4 vCol;
in vec3 vWorld;
#if TEXTURED
in vec2 vUv;
#endif
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform float uExposure;
uniform float uUnlit;
uniform vec3 uEmission;
out vec4 fragColor;
#if SHADOW_SAMPLES > 0
uniform mat4 uShadowMat[2];        // world to each cascade's map
uniform vec2 uShadowNormalOffset;  // for each cascade: about a texel, in metres
uniform highp sampler2DShadow uShadowMap;
uniform vec3 uShadowParams;  // strength, distance where shadows end, distance where the far cascade starts
uniform vec2 uShadowTexel;   // half a texel of the map, across and up
uniform vec4 uShadowRange;   // the near cascade's part of the map across (from, to), the far one's
uniform vec3 uViewDir;       // the camera's forward: the cascades split the view by depth
float sunShadow(vec3 n, float dist) {
  bool nearPart = dot(vWorld - uCamPos, uViewDir) < uShadowParams.z;
  // Looked up a little off the surface, along its normal: no self-shadowing stripes ("acne").
  vec3 p = nearPart ? (uShadowMat[0] * vec4(vWorld + n * uShadowNormalOffset.x, 1.0)).xyz
                    : (uShadowMat[1] * vec4(vWorld + n * uShadowNormalOffset.y, 1.0)).xyz;
  vec2 range = nearPart ? uShadowRange.xy : uShadowRange.zw;
  if (p.x <= range.x + uShadowTexel.x || p.x >= range.y - uShadowTexel.x || p.y <= 0.0 || p.y >= 1.0 ||
      p.z >= 1.0)
    return 1.0;
#if SHADOW_SAMPLES >= 4
  vec2 t = uShadowTexel;
  float s = texture(uShadowMap, p + vec3(-t.x, -t.y, 0.0)) + texture(uShadowMap, p + vec3(t.x, -t.y, 0.0)) +
            texture(uShadowMap, p + vec3(-t.x, t.y, 0.0)) + texture(uShadowMap, p + vec3(t.x, t.y, 0.0));
  s *= 0.25;
#else
  float s = texture(uShadowMap, p);
#endif
  // Faded out toward the end of the shadowed distance rather than cut.
  float fade = clamp((dist - uShadowParams.y * 0.8) / (uShadowParams.y * 0.2), 0.0, 1.0);
  return mix(1.0 - uShadowParams.x * (1.0 - s), 1.0, fade);
}
#endif
vec3 decodeGamma(vec3 c) {  // c^2.2
  return c * c * (0.6129611 + c * (0.6344227 - 0.2521593 * c));
}
vec3 encodeGamma(vec3 x) {  // x^(1/2.2)
  x = max(x, vec3(0.0));
  vec3 s1 = sqrt(x), s2 = sqrt(s1), s3 = sqrt(s2);
  return -0.0372883 * x + 0.8989952 * s1 + 0.1761505 * s2 - 0.0383688 * s3;
}
vec3 filmic(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
void main() {
#if TEXTURED
  vec4 t = texture(uTex, vUv);
  vec4 albedo = vec4(decodeGamma(t.rgb), t.a) * uColor * vCol;
#else
  vec4 albedo = uColor * vCol;
#endif
  // Two-sided: a face seen from behind is lit as its other side.
  vec3 surface = normalize(vNrm);
  vec3 n = dot(surface, uCamPos - vWorld) < 0.0 ? -surface : surface;
  float sun = max(dot(n, uSunDir), 0.0);
  float dist = length(vWorld - uCamPos);
#if SHADOW_SAMPLES > 0
  if (sun > 0.0) sun *= sunShadow(surface, dist);
#endif
  vec3 ambient = mix(uAmbientGround, uAmbientSky, 0.5 + 0.5 * n.y);
  vec3 lit = filmic((albedo.rgb * (ambient + uSunColor * sun) + uEmission) * uExposure);
  vec3 c = encodeGamma(mix(lit, albedo.rgb + uEmission, uUnlit));
  float f = 0.0;
  if (uFog.z > 0.5) f = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(c, uFogColor, f * f * (3.0 - 2.0 * f)), albedo.a);
}
)";

}  // namespace

std::string litVertex(bool textured) {
  return std::string("#define TEXTURED ") + (textured ? "1" : "0") + "\n" + kLitVsBody;
}

std::string litFragment(int shadowSamples, bool textured) {
  return "#define SHADOW_SAMPLES " + std::to_string(shadowSamples) + "\n#define TEXTURED " +
         (textured ? "1" : "0") + "\n" + kLitFsBody;
}

const char* const kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
void main() {
  gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)";

const char* const kDepthFs = R"(
void main() {}
)";

// The view ray through each corner of a triangle over the screen: the point on the far plane
// less the camera, both before the divide by w, which is linear across the screen.
const char* const kSkyVs = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 a = uInvViewProj * vec4(p, 1.0, 1.0);
  vRay = a.xyz - uCamPos * a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// A gradient from the ground colour below the horizon through the horizon colour to the sky
// overhead, with a slight dither so that the wide soft steps do not band.
const char* const kSkyFs = R"(
in vec3 vRay;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  vec3 c = dir.y >= 0.0 ? mix(uHorizon, uSky, pow(clamp(dir.y, 0.0, 1.0), 0.6))
                        : mix(uHorizon, uGround, clamp(-dir.y * 6.0, 0.0, 1.0));
  float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  fragColor = vec4(c + (noise - 0.5) / 255.0, 1.0);
}
)";

const char* const kFlatVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aCol;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vCol;
void main() {
  vUv = aUv;
  vCol = aCol;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kFlatFs = R"(
in vec2 vUv;
in vec4 vCol;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUv) * vCol;
  if (c.a < 0.01) discard;
  fragColor = c;
}
)";

const char* const kPresentVs = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kCopyFs = R"(
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(uTex, vUv).rgb, 1.0);
}
)";

// Finds edges by the luma of the neighbours and blends along them; flat areas are copied.
const char* const kFxaaFs = R"(
in vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 m = texture(uTex, vUv).rgb;
  vec3 nw = texture(uTex, vUv + vec2(-0.5, -0.5) * uTexel).rgb;
  vec3 ne = texture(uTex, vUv + vec2(0.5, -0.5) * uTexel).rgb;
  vec3 sw = texture(uTex, vUv + vec2(-0.5, 0.5) * uTexel).rgb;
  vec3 se = texture(uTex, vUv + vec2(0.5, 0.5) * uTexel).rgb;
  float lm = luma(m), lnw = luma(nw), lne = luma(ne), lsw = luma(sw), lse = luma(se);
  float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
  if (hi - lo < max(0.04, hi * 0.125)) {
    fragColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
  float reduce = max((lnw + lne + lsw + lse) * (0.25 / 8.0), 1.0 / 128.0);
  float rcpMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * rcpMin, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uTex, vUv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uTex, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uTex, vUv - dir * 0.5).rgb + texture(uTex, vUv + dir * 0.5).rgb);
  float lb = luma(b);
  fragColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)";

}  // namespace ft::render::shaders
