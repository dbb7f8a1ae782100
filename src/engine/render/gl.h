// Small helpers over OpenGL 3.3 core / OpenGL ES 3.0: shader programs and uploaded textures.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/render.h"

namespace ft::gl {

// True when the current context is OpenGL ES (shaders get the ES header).
bool isEs();

// A linked program; throws std::runtime_error with the compiler's log when a stage does not build.
class Program {
 public:
  Program(std::string_view vertex, std::string_view fragment, const std::string& name);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  void use() const;
  GLint uniform(const char* name);  // cached
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::map<std::string, GLint, std::less<>> uniforms_;
};

// Textures uploaded once and again when their revision changes; pictures of sprites by file.
class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  GLuint get(const Texture& t);
  // A sprite's picture: its file (decoded once) or the picture drawn from its name.
  GLuint sprite(const Sprite& s);
  GLuint white() const { return white_; }

 private:
  struct Entry {
    GLuint id = 0;
    uint64_t revision = 0;
    const uint8_t* data = nullptr;  // a texture made again at the same address is uploaded anew
    int width = 0, height = 0;
  };
  std::map<const Texture*, Entry> textures_;
  std::map<std::string, std::shared_ptr<Texture>> files_;  // sprite files, decoded
  GLuint white_ = 0;
};

GLuint upload(const Texture& t, GLuint existing = 0);

}  // namespace ft::gl
