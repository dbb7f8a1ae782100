/*
 * Chooses between drawing the world directly to the screen and drawing it into a texture that a
 * second pass copies or smooths onto the screen. begin and end work as a pair: begin makes the
 * choice, remembers it in offscreen_ and binds the framebuffer, and end reads that choice back.
 * The texture and its depth buffer are kept between frames and made anew when the wanted size
 * changes.
 */
#include "engine/render/FrameTarget.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SceneShaders.h"
#include "platform/log.h"

namespace ft::render {

FrameTarget::FrameTarget() {
  copy_ = std::make_unique<gl::Program>(shaders::kPresentVs, shaders::kCopyFs, "copy");
  fxaa_ = std::make_unique<gl::Program>(shaders::kPresentVs, shaders::kFxaaFs, "fxaa");
  glGenVertexArrays(1, &vao_);
}

FrameTarget::~FrameTarget() {
  release();
  glDeleteVertexArrays(1, &vao_);
}

void FrameTarget::release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_) glDeleteTextures(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = colour_ = depth_ = 0;
  size_ = {0, 0};
}

glm::ivec2 FrameTarget::begin(glm::ivec2 screen, float scale, bool antialias) {
  scale = std::clamp(scale, 0.25f, 1.0f);
  // A scale from 0.999 up counts as full size, so without antialiasing it skips the extra pass; an
  // empty screen and an earlier failure do so too.
  offscreen_ = !broken_ && (scale < 0.999f || antialias) && screen.x > 0 && screen.y > 0;
  antialias_ = antialias;
  if (!offscreen_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return screen;
  }
  // A side rounds to the nearest pixel and stays at least 1: 1366 at 0.25 is 341.5 and becomes
  // 342.
  glm::ivec2 size(std::max(1, int(std::lround(float(screen.x) * scale))),
                  std::max(1, int(std::lround(float(screen.y) * scale))));
  if (size != size_ || !framebuffer_) {
    release();
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!ok) {
      log::error("no offscreen picture of {}x{} can be made: drawing straight to the screen", size.x, size.y);
      release();
      // Stays set for the object's life, so a failed setup is neither tried nor logged again on
      // later frames.
      broken_ = true;
      offscreen_ = false;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return screen;
    }
    size_ = size;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return size_;
}

int FrameTarget::end(glm::ivec2 screen) {
  if (!offscreen_) return 0;
  // A second end without a begin then does nothing.
  offscreen_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, screen.x, screen.y);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  gl::Program& p = antialias_ ? *fxaa_ : *copy_;
  p.use();
  glUniform1i(p.uniform("uTex"), 0);
  if (antialias_) glUniform2f(p.uniform("uTexel"), 1.0f / float(size_.x), 1.0f / float(size_.y));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, colour_);
  // A core profile context needs a vertex array bound to draw, even though this one has no
  // attributes set up.
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  return 1;
}

}  // namespace ft::render
