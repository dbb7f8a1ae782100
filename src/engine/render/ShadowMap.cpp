/*
 * Computes the sun's view matrices for a stretch of the camera's view, and owns the depth texture
 * and framebuffer the casters are drawn into. fitShadowView() is pure arithmetic and needs no GL.
 * For the map the order is resize(), and if that returned true begin(), then cascade() before each
 * square's casters. begin() leaves the framebuffer bound, so the caller has to bind its own target
 * afterwards.
 */
#include "engine/render/ShadowMap.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/log.h"

namespace ft::render {

// Encloses the eight corners of the view slice in a sphere and fits an orthographic box around it.
// A sphere has the same extent from every side, so turning the camera does not resize the box.
ShadowView fitShadowView(const glm::mat4& cameraViewProj, float nearPlane, float farPlane, float distance,
                         glm::vec3 sunDir, int mapSize, float casterReach, float from) {
  ShadowView out;
  glm::mat4 inv = glm::inverse(cameraViewProj);
  // The frustum's corners at the near and far planes, pulled in to `from` and `distance` (view
  // depth is linear along each edge of the frustum).
  auto along = [&](float d) {
    // Turns a view depth into a fraction of the near-to-far edge: with planes at 1 and 101 metres,
    // depth 51 gives 0.5.
    return farPlane > nearPlane ? std::clamp((d - nearPlane) / (farPlane - nearPlane), 0.0f, 1.0f) : 1.0f;
  };
  float t0 = from > nearPlane ? along(from) : 0.0f, t = along(distance);
  glm::vec3 corners[8];
  int k = 0;
  for (int x = -1; x <= 1; x += 2)
    for (int y = -1; y <= 1; y += 2) {
      // Clip depth -1 is the near plane and 1 the far plane; the divide by w undoes the
      // perspective.
      glm::vec4 a = inv * glm::vec4(float(x), float(y), -1.0f, 1.0f);
      glm::vec4 b = inv * glm::vec4(float(x), float(y), 1.0f, 1.0f);
      glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
      corners[k++] = pa + (pb - pa) * t0;
      corners[k++] = pa + (pb - pa) * t;
    }
  glm::vec3 centre(0.0f);
  for (auto& c : corners) centre += c / 8.0f;
  float radius = 0.0f;
  for (auto& c : corners) radius = std::max(radius, glm::length(c - centre));
  // Whole metres: the box keeps its size while the camera turns, so its texels keep their size.
  radius = std::max(1.0f, std::ceil(radius));

  glm::vec3 dir = glm::length(sunDir) > 1e-6f ? glm::normalize(sunDir) : glm::vec3(0, -1, 0);
  // lookAt needs an up vector not parallel to the view direction, so a nearly vertical sun uses Z.
  glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // With radius 50 and reach 80 the eye is 130 metres from the centre, and the far plane at 180
  // just reaches the sphere's far side.
  glm::vec3 eye = centre - dir * (radius + casterReach);
  glm::mat4 view = glm::lookAt(eye, centre, up);
  glm::mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + casterReach);
  // Snap the world's origin to a texel corner.
  glm::mat4 vp = proj * view;
  glm::vec4 origin = vp * glm::vec4(0, 0, 0, 1);
  // Clip space spans 2 units, so half the map size converts it to texels. At 1024 texels an origin
  // at 0.1 is texel 51.2, and the box shifts by -0.2 texel, or -0.2 / 512. The projection is
  // orthographic (w is 1), so the shift can be added straight to its translation.
  float half = float(std::max(mapSize, 1)) * 0.5f;
  glm::vec2 texel = glm::vec2(origin) * half;
  glm::vec2 snap = (glm::round(texel) - texel) / half;
  proj[3][0] += snap.x;
  proj[3][1] += snap.y;
  out.viewProj = proj * view;
  glm::mat4 bias =
      glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  out.lookup = bias * out.viewProj;
  out.texelWorld = 2.0f * radius / float(std::max(mapSize, 1));
  return out;
}

ShadowMap::~ShadowMap() {
  release();
}

void ShadowMap::release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
  // Zeroed names make a second release harmless and force resize() to build anew.
  framebuffer_ = texture_ = 0;
  size_ = 0;
}

bool ShadowMap::resize(int size, int cascades) {
  // A failed driver is not asked again, so the error is logged once per map.
  if (broken_) return false;
  cascades = std::clamp(cascades, 1, 2);
  GLint most = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
  // The squares lie side by side, so their joint width must fit: a limit of 4096 with two cascades
  // allows 2048 each. Clamping before the comparison below keeps an oversized request from
  // rebuilding the map on each call.
  if (most > 0) size = std::min(size, int(most) / cascades);
  if (size == size_ && cascades == cascades_ && texture_) return true;
  release();
  if (size <= 0) return false;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size * cascades, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Lookups return the result of the depth comparison, and linear filtering blends neighbouring
  // results.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  // There is no colour attachment, so colour drawing and reading are turned off.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!ok) {
    log::error("the shadow map ({}x{}) cannot be made on this driver: drawing without shadows",
               size * cascades, size);
    release();
    broken_ = true;
    return false;
  }
  size_ = size;
  cascades_ = cascades;
  return true;
}

void ShadowMap::begin() {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size_ * cascades_, size_);
  // Scissor and depth mask also limit glClear, so both are set before it. The clear covers all
  // cascades at once; cascade() itself clears nothing.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::cascade(int i) {
  glViewport(size_ * std::clamp(i, 0, cascades_ - 1), 0, size_, size_);
}

}  // namespace ft::render
