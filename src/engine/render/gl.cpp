/*
 * Builds shader programs and keeps textures uploaded, on desktop GL and on OpenGL ES alike. A
 * Program compiles and links its two stages and throws with the log if that fails. TextureCache
 * ties a Texture's address to a GL texture and uploads again when its contents are seen to have
 * changed; sprites are turned into a Texture first and then take the same path. The context has to
 * be current for all of this, destructors included.
 */
#include "engine/render/gl.h"

#include <stdexcept>
#include <vector>

#include "platform/log.h"

namespace ft::gl {

// Asked once and kept for the life of the process, so the first call already needs a current
// context.
bool isEs() {
  static const bool es = !epoxy_is_desktop_gl();
  return es;
}

namespace {

// The version line must come first in a shader, so `body` must not bring its own. ES fragment
// shaders have no default float precision, hence the extra line there.
GLuint compile(GLenum stage, std::string_view body, const std::string& name) {
  std::string src = isEs() ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  src += body;
  GLuint s = glCreateShader(stage);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char logText[2048] = {};
    // Read before the shader is deleted; a log longer than the buffer is cut short.
    glGetShaderInfoLog(s, sizeof logText, nullptr, logText);
    glDeleteShader(s);
    throw std::runtime_error("shader " + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                             ": " + logText);
  }
  return s;
}

}  // namespace

Program::Program(std::string_view vertex, std::string_view fragment, const std::string& name) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex, name);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, name);
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked here; GL frees them when the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char logText[2048] = {};
    glGetProgramInfoLog(id_, sizeof logText, nullptr, logText);
    // The destructor does not run when a constructor throws, so the program is deleted by hand.
    glDeleteProgram(id_);
    throw std::runtime_error("shader " + name + " (link): " + logText);
  }
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

void Program::use() const {
  glUseProgram(id_);
}

GLint Program::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  // A name the program does not have gives -1, which is cached as well; glUniform calls ignore
  // that location.
  GLint loc = glGetUniformLocation(id_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

// With `existing` at 0 a new texture is made. Otherwise the same id gets the new picture, so ids
// already handed out stay valid.
GLuint upload(const Texture& t, GLuint existing) {
  GLuint id = existing;
  if (!id) glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels.data());
  GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (t.smooth) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    // GL's default minifying filter expects mipmaps, and without them the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return id;
}

TextureCache::TextureCache() {
  auto w = Texture::make("white", 1, 1, {255, 255, 255, 255});
  white_ = upload(*w);
}

TextureCache::~TextureCache() {
  for (auto& [_, e] : textures_) glDeleteTextures(1, &e.id);
  glDeleteTextures(1, &white_);
}

GLuint TextureCache::get(const Texture& t) {
  // A texture with too few bytes would make the upload read past its end, so it is drawn white: 64
  // x 64 needs 16384 bytes.
  if (t.width <= 0 || t.height <= 0 || t.pixels.size() < std::size_t(t.width) * std::size_t(t.height) * 4)
    return white_;
  Entry& e = textures_[&t];
  if (!e.id || e.revision != t.revision || e.data != t.pixels.data() || e.width != t.width ||
      e.height != t.height) {
    e.id = upload(t, e.id);
    e.revision = t.revision;
    e.data = t.pixels.data();
    e.width = t.width;
    e.height = t.height;
  }
  return e.id;
}

GLuint TextureCache::sprite(const Sprite& s) {
  if (!s.path.empty()) {
    std::string key = s.path.string();
    auto it = files_.find(key);
    if (it == files_.end()) {
      std::shared_ptr<Texture> t;
      try {
        t = Texture::load(s.path, s.name);
        t->repeat = false;
      } catch (const std::exception& e) {
        log::error("sprite '{}': {} (drawing its plain picture)", s.name, e.what());
      }
      // A file that failed is stored as null, so it is neither read nor reported again, and the
      // sprite falls through to its drawn picture.
      it = files_.emplace(key, t).first;
    }
    if (it->second) return get(*it->second);
  }
  return get(spritePicture(s));
}

}  // namespace ft::gl
