/*
 * Paints a world's 2D layer as batches of alpha-blended triangles in screen pixels, with y growing
 * downward. draw() sets the GL state and the frame's size, then walks the canvases through
 * drawTree(), which hands images and labels to drawImage() and drawText(), and finally paints the
 * HUD lists and the toast. These all end in flushTriangles(), which picks the cheapest shader for
 * the batch. There is no depth test, so the call order alone decides what lies on top.
 * flushTriangles() relies on the buffer, vertex array and `current_` that draw() prepares.
 */
#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/log.h"
#include "platform/settings.h"

namespace ft::render {

namespace {

// Maps pixels to clip space and flips y: on a 1280x720 screen (0, 0) becomes (-1, 1) and (1280,
// 720) becomes (1, -1). The pixel position is passed on for the corner and radial tests.
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aCol;
uniform vec2 uScreen;
out vec2 vPix;
out vec2 vUv;
out vec4 vCol;
void main() {
  vPix = aPos;
  vUv = aUv;
  vCol = aCol;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// One source, four programs: most of the UI is plain colour (a dimmed screen, a bar) or a rounded
// panel, and the software renderer pays for every texture lookup and corner test a pixel runs, so
// each kind gets the program that does only its own work (KIND 0 plain, 1 rounded, 2 textured,
// 3 everything: rounded or radial-filled pictures).
const char* kUiFs = R"(
in vec2 vPix;
in vec2 vUv;
in vec4 vCol;
uniform sampler2D uTex;
uniform int uAlphaTex;
uniform vec4 uRect;
uniform float uRadius;
uniform float uRadial;
out vec4 fragColor;
void main() {
#if KIND == 0
  vec4 col = vCol;
#else
  vec2 halfSize = uRect.zw * 0.5;
  vec2 c = uRect.xy + halfSize;
#if KIND == 1 || KIND == 3
  float a = 1.0;
  if (uRadius > 0.0) {
    vec2 q = abs(vPix - c) - (halfSize - vec2(uRadius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
    a *= clamp(0.5 - d, 0.0, 1.0);
  }
#endif
#if KIND == 3
  if (uRadial >= 0.0) {
    vec2 v = vPix - c;
    float ang = atan(v.x, -v.y);  // 0 at the top, growing clockwise on screen
    if (ang < 0.0) ang += 6.2831853;
    if (ang > uRadial * 6.2831853) discard;
  }
#endif
#if KIND == 1
  vec4 col = vec4(vCol.rgb, vCol.a * a);
#else
  vec4 t = texture(uTex, vUv);
  vec4 col = uAlphaTex == 1 ? vec4(vCol.rgb, vCol.a * t.r) : t * vCol;
#if KIND == 3
  col.a *= a;
#endif
#endif
#endif
  if (col.a <= 0.002) discard;
  fragColor = col;
}
)";

// Brightness as the eye weighs it, 0 to 1 for colours in that range; alpha does not count.
float luminance(glm::vec4 c) {
  return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
}

}  // namespace

UiRenderer::UiRenderer(gl::TextureCache& textures) : textures_(textures) {
  // The same source is compiled once per KIND, and the index in `programs_` is that KIND, which
  // flushTriangles() relies on.
  for (int k = 0; k < kKinds; ++k)
    programs_[k] = std::make_unique<gl::Program>(kUiVs, "#define KIND " + std::to_string(k) + "\n" + kUiFs,
                                                 "ui" + std::to_string(k));
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Attributes 0 to 2 match the layout locations in kUiVs. The vertex array remembers these
  // pointers along with the buffer bound at this moment.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, pos));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, col));
  glBindVertexArray(0);
  auto file = Font::defaultFile();
  if (file.empty()) {
    log::error("no font found (install fonts-dejavu-core or set FT_FONT): texts are not drawn");
  } else {
    // A font that fails to load leaves `font_` null: the text methods then return early and the
    // rest of the UI still draws.
    try {
      font_ = std::make_unique<Font>(file);
    } catch (const std::exception& e) {
      log::error("{}: texts are not drawn", e.what());
    }
  }
}

UiRenderer::~UiRenderer() {
  font_.reset();
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
}

// Draws one batch with one texture and style. It uploads into whichever array buffer is bound, so
// it works only inside draw().
void UiRenderer::flushTriangles(const std::vector<Vertex>& v, GLuint tex, const Style& s) {
  if (v.empty()) return;
  const bool white = tex == textures_.white() && !s.alphaTexture;
  // A negative `radial` means no radial fill. A white panel with radius 14 gets program 1 and
  // without radius 0; a sprite gets 2, or 3 when it is rounded; any radial fill needs 3.
  const int kind = s.radial >= 0 ? 3 : white ? (s.radius > 0 ? 1 : 0) : (s.radius > 0 ? 3 : 2);
  gl::Program& p = *programs_[kind];
  // Uniforms belong to a program, so the screen size is set again on each switch; consecutive
  // batches of one kind skip this.
  if (kind != current_) {
    p.use();
    glUniform2f(p.uniform("uScreen"), float(size_.x), float(size_.y));
    glUniform1i(p.uniform("uTex"), 0);
    current_ = kind;
  }
  // Each uniform is set only for the kinds whose shader path may read it.
  if (kind >= 2) glUniform1i(p.uniform("uAlphaTex"), s.alphaTexture ? 1 : 0);
  if (kind >= 1) {
    glUniform4f(p.uniform("uRect"), s.shape.x, s.shape.y, s.shape.width, s.shape.height);
    glUniform1f(p.uniform("uRadius"), s.radius);
  }
  if (kind == 3) glUniform1f(p.uniform("uRadial"), s.radial);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Replaces the buffer's whole content, so batches share one buffer without offsets.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
  ++drawCalls_;
}

// Draws `r` as two triangles. `shape` is the rounded rectangle the corners are measured against;
// it defaults to `r` but may be larger, so that a half-filled bar keeps the corners of the full
// one.
void UiRenderer::quad(Rect r, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color, GLuint tex, const Style& s) {
  if (r.width <= 0 || r.height <= 0) return;
  Style st = s;
  if (st.shape.width <= 0) st.shape = r;
  auto rectVerts = [&](Rect q, glm::vec2 t0, glm::vec2 t1, std::vector<Vertex>& v) {
    glm::vec2 a = q.min(), b = q.max();
    v.insert(v.end(), {{{a.x, a.y}, {t0.x, t0.y}, color},
                       {{b.x, a.y}, {t1.x, t0.y}, color},
                       {{b.x, b.y}, {t1.x, t1.y}, color},
                       {{a.x, a.y}, {t0.x, t0.y}, color},
                       {{b.x, b.y}, {t1.x, t1.y}, color},
                       {{a.x, b.y}, {t0.x, t1.y}, color}});
  };
  // A big plain rounded panel: only the band along its edges needs the corner test; its inside,
  // further than the radius from every edge, is wholly covered and is drawn plain.
  const float rad = st.radius;
  Rect inner{st.shape.x + rad, st.shape.y + rad, st.shape.width - 2 * rad, st.shape.height - 2 * rad};
  // Clipped to `r`, because a partly filled panel draws only a piece of its shape.
  glm::vec2 lo = glm::max(inner.min(), r.min()), hi = glm::min(inner.max(), r.max());
  // Splitting costs a second draw call, so the inside must exceed four radii both ways. A 400x100
  // panel with radius 14 has an inside of 372x72, more than 56, and is split; at a height of 60
  // the inside is 32 high and it stays one quad.
  if (rad >= 0.5f && st.radial < 0 && tex == textures_.white() && !st.alphaTexture && hi.x - lo.x > 4 * rad &&
      hi.y - lo.y > 4 * rad) {
    std::vector<Vertex> band, inside;
    rectVerts({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, uv0, uv1, inside);
    glm::vec2 a = r.min(), b = r.max();
    // The top and bottom strips take the full width, the left and right ones only the height
    // between. They must not overlap each other or the inside, or a translucent panel would show
    // darker seams where it blends twice.
    for (Rect q : {Rect{a.x, a.y, b.x - a.x, lo.y - a.y}, Rect{a.x, hi.y, b.x - a.x, b.y - hi.y},
                   Rect{a.x, lo.y, lo.x - a.x, hi.y - lo.y}, Rect{hi.x, lo.y, b.x - hi.x, hi.y - lo.y}})
      if (q.width > 0 && q.height > 0) rectVerts(q, uv0, uv1, band);
    Style plain = st;
    // Radius 0 makes flushTriangles() choose the plain program for the inside.
    plain.radius = 0;
    flushTriangles(inside, tex, plain);
    flushTriangles(band, tex, st);
    return;
  }
  std::vector<Vertex> v;
  rectVerts(r, uv0, uv1, v);
  flushTriangles(v, tex, st);
}

// Lays the text out once and emits the same glyph quads several times at small offsets, with the
// real colour last so that it covers the rim and shadow.
void UiRenderer::text(std::string_view s, Rect r, float px, TextAnchor align, glm::vec4 color, bool wrap) {
  if (!font_ || s.empty() || px < 1 || color.w <= 0.002f) return;
  TextLayout l = font_->layout(s, r, px, align, wrap);
  auto emit = [&](glm::vec2 off, glm::vec4 c) {
    std::vector<Vertex> v;
    v.reserve(l.quads.size() * 6);
    for (auto& q : l.quads) {
      glm::vec2 a = q.p0 + off, b = q.p1 + off;
      v.insert(v.end(), {{{a.x, a.y}, {q.uv0.x, q.uv0.y}, c},
                         {{b.x, a.y}, {q.uv1.x, q.uv0.y}, c},
                         {{b.x, b.y}, {q.uv1.x, q.uv1.y}, c},
                         {{a.x, a.y}, {q.uv0.x, q.uv0.y}, c},
                         {{b.x, b.y}, {q.uv1.x, q.uv1.y}, c},
                         {{a.x, b.y}, {q.uv0.x, q.uv1.y}, c}});
    }
    Style st;
    // The shader then takes only the atlas's red channel, as coverage, and the colour from the
    // vertices.
    st.alphaTexture = true;
    flushTriangles(v, l.atlas, st);
  };
  // Light text gets a thin dark rim and a drop shadow so it reads on light and busy backgrounds.
  if (luminance(color) > 0.6f) {
    // Both offsets grow with the text: at 64 pixels the rim is 2 and the shadow 4 pixels away, and
    // neither falls below 1. Their alpha follows the text's, so a fading label fades as a whole.
    float o = std::max(1.0f, std::round(px / 28));
    glm::vec4 rim{0, 0, 0, 0.22f * color.w};
    for (glm::vec2 d : {glm::vec2(-o, 0), glm::vec2(o, 0), glm::vec2(0, -o), glm::vec2(0, o)}) emit(d, rim);
    emit({0, std::max(1.0f, std::round(px / 16))}, {0, 0, 0, 0.3f * color.w});
  }
  emit({0, 0}, color);
}

// Takes one of three ways: a rounded panel made by the shader, a single textured quad, or nine
// slices. A fill amount first trims the rectangle or sets the radial cut, which the first two ways
// honour.
void UiRenderer::drawImage(const Image& img) {
  RectTransform* rt = img.rectTransform();
  if (!rt) return;
  Rect r = rt->screenRect();
  glm::vec4 color = img.finalColor();
  if (r.width <= 0 || r.height <= 0 || color.w <= 0.002f) return;
  float scale = rt->canvasScale();
  const Sprite* sp = img.activeSprite();
  Style st;
  glm::vec2 uv0(0), uv1(1);
  Rect drawn = r;
  st.shape = r;
  // Straight fills crop the texture coordinates along with the rectangle, so the picture is cut
  // rather than squeezed. A vertical fill of 0.25 on a height of 100 starts 75 down, is 25 high
  // and begins at v 0.75, so it grows from the bottom.
  if (img.imageType == ImageType::Filled) {
    float f = img.fillAmount();
    if (f <= 0) return;
    if (img.fillMethod == FillMethod::Horizontal) {
      drawn.width = r.width * f;
      uv1.x = f;
    } else if (img.fillMethod == FillMethod::Vertical) {
      drawn.y = r.y + r.height * (1 - f);
      drawn.height = r.height * f;
      uv0.y = 1 - f;
    } else {
      // Every other fill method becomes a radial one: the quad stays whole and the shader discards
      // the pixels past the angle.
      st.radial = f;
    }
  }
  // Panels drawn in code (no sprite, or a sprite without a file that names no symbol) are rounded
  // rectangles made by the shader, so their corners stay round at any size.
  bool plainPanel = sp && sp->path.empty() && !hasSymbol(sp->name);
  if (!sp || plainPanel) {
    // A panel covering at least 90% of the screen both ways counts as a backdrop and gets square
    // corners.
    bool coversScreen = r.width >= size_.x * 0.9f && r.height >= size_.y * 0.9f;
    float corner = 14.0f;
    if (plainPanel) {
      // The widest border of the sprite serves as the corner radius, in place of the default 14.
      float b = std::max({sp->border.x, sp->border.y, sp->border.z, sp->border.w});
      if (b > 0) corner = b;
    }
    // Half the shorter side is the limit: 14 at scale 2 would be 28, but a 200x40 panel gets 20
    // and becomes a pill.
    st.radius = coversScreen ? 0.0f : std::min(corner * scale, 0.5f * std::min(r.width, r.height));
    // Fairly opaque buttons get a drop shadow, drawn first so that the panel covers it. Its shape
    // moves down by the same amount as its rectangle, otherwise the corners would be rounded in
    // the wrong place.
    if (img.getComponent<Button>() && color.w > 0.5f && !coversScreen) {
      Style sh = st;
      Rect s = drawn;
      s.y += std::max(2.0f, 4.0f * scale);
      sh.shape = Rect{r.x, r.y + std::max(2.0f, 4.0f * scale), r.width, r.height};
      quad(s, uv0, uv1, {0, 0, 0, 0.22f * color.w}, textures_.white(), sh);
    }
    quad(drawn, uv0, uv1, color, textures_.white(), st);
    return;
  }
  GLuint tex = textures_.sprite(*sp);
  glm::vec4 border = sp->border;  // left, bottom, right, top in sprite pixels
  // A picture with a border keeps its corners in a simple image too: the skin's panels and buttons
  // stretch to any size, as the panels drawn in code do.
  bool sliced = img.imageType != ImageType::Filled && (border.x + border.y + border.z + border.w) > 0;
  if (!sliced) {
    quad(drawn, uv0, uv1, color, tex, st);
    return;
  }
  // Nine slices: corners keep their size, edges and the middle stretch.
  float sw = float(std::max(sp->width, 1)), sh = float(std::max(sp->height, 1));
  float l = border.x * scale, b = border.y * scale, rr = border.z * scale, t = border.w * scale;
  // When the borders do not fit, they shrink in proportion: two of 30 in a width of 40 are scaled
  // by 2/3 to 20 each, leaving no middle.
  float fx = std::min(1.0f, r.width / std::max(l + rr, 1e-3f)),
        fy = std::min(1.0f, r.height / std::max(t + b, 1e-3f));
  l *= fx, rr *= fx, t *= fy, b *= fy;
  float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
  float ys[4] = {r.y, r.y + t, r.y + r.height - b, r.y + r.height};
  // The texture cuts use the unscaled border, as a fraction of the sprite's size.
  float us[4] = {0, border.x / sw, 1 - border.z / sw, 1};
  // Rows run from top to bottom, so the top border (w) comes first and the bottom one (y) last.
  float vs[4] = {0, border.w / sh, 1 - border.y / sh, 1};
  std::vector<Vertex> v;
  for (int iy = 0; iy < 3; ++iy)
    for (int ix = 0; ix < 3; ++ix) {
      glm::vec2 a(xs[ix], ys[iy]), c(xs[ix + 1], ys[iy + 1]);
      // Slices without area, such as those of a zero border, add no triangles.
      if (c.x <= a.x || c.y <= a.y) continue;
      glm::vec2 ta(us[ix], vs[iy]), tc(us[ix + 1], vs[iy + 1]);
      v.insert(v.end(), {{{a.x, a.y}, {ta.x, ta.y}, color},
                         {{c.x, a.y}, {tc.x, ta.y}, color},
                         {{c.x, c.y}, {tc.x, tc.y}, color},
                         {{a.x, a.y}, {ta.x, ta.y}, color},
                         {{c.x, c.y}, {tc.x, tc.y}, color},
                         {{a.x, c.y}, {ta.x, tc.y}, color}});
    }
  flushTriangles(v, tex, st);
}

void UiRenderer::drawText(const Text& t) {
  if (!font_) {
    if (!fontMissingReported_) fontMissingReported_ = true;
    return;
  }
  RectTransform* rt = t.rectTransform();
  if (!rt) return;
  Rect r = rt->screenRect();
  glm::vec4 color = t.finalColor();
  // A label the colour of the panel it sits on would vanish: it is drawn dark on light panels and
  // light on dark ones instead.
  if (Transform* parent = t.transform().parent())
    if (auto* panel = parent->gameObject().getComponent<Image>(); panel && panel->isActiveAndEnabled()) {
      glm::vec4 under = panel->finalColor();
      bool symbol = panel->activeSprite() && hasSymbol(panel->activeSprite()->name);
      // Only a nearly opaque parent image that is not a symbol is compared. A white label (1.0) on
      // a panel of 0.9 differs by 0.1, less than 0.3, and turns dark; its alpha is kept so that
      // fades still work.
      if (under.w > 0.8f && !symbol && std::abs(luminance(under) - luminance(color)) < 0.3f) {
        glm::vec3 swap = luminance(under) > 0.5f ? glm::vec3(0.12f, 0.12f, 0.15f) : glm::vec3(1.0f);
        color = glm::vec4(swap, color.w);
      }
    }
  // The player's text size setting scales every label; best fit shrinks it back into its rect.
  text(t.text(), r, textPixelSize(t, font_->metrics(), textScale_), t.alignment, color, t.wrap);
}

// Paints an object before its children, and siblings in order, so later ones lie on top. An
// inactive object ends its whole branch; activeSelf() is enough because the parents were checked
// on the way down, and the root's by draw().
void UiRenderer::drawTree(GameObject& o, bool root) {
  if (!o.activeSelf()) return;
  // A nested canvas that is disabled hides everything below it.
  if (!root)
    if (auto* c = o.getComponent<Canvas>(); c && !c->enabled()) return;
  for (auto& comp : o.components()) {
    if (!comp->isActiveAndEnabled()) continue;
    if (auto* img = dynamic_cast<Image*>(comp.get()))
      drawImage(*img);
    else if (auto* txt = dynamic_cast<Text*>(comp.get()))
      drawText(*txt);
  }
  for (auto& ch : o.children()) drawTree(*ch, false);
}

void UiRenderer::draw(World& w, glm::ivec2 size, const std::optional<std::string>& toast) {
  size_ = size;
  drawCalls_ = 0;
  const SettingsFile* settings = w.service<SettingsFile>();
  // Without a settings service labels keep their normal size.
  textScale_ = settings ? settings->values().textScale : 1.0f;
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target stays opaque: 0.5 over 1.0 gives 0.5 + 0.5 = 1,
  // where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Other passes may have changed the program since the last frame, and the size may differ; -1
  // forces the first batch to set both again.
  current_ = -1;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  // Binding the vertex array does not restore the array buffer binding, which the uploads need.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);

  for (Canvas* c : canvasesInDrawOrder(w))
    if (c->gameObject().activeInHierarchy()) drawTree(c->gameObject(), true);

  DrawList& list = DrawList::of(w);
  for (auto& q : list.hudQuads()) {
    Style st;
    st.radius = q.cornerRadius;
    // A texture wins over a sprite, and with neither the quad is plain colour.
    GLuint tex = q.texture  ? textures_.get(*q.texture)
                 : q.sprite ? textures_.sprite(*q.sprite)
                            : textures_.white();
    quad(q.rect, {0, 0}, {1, 1}, q.color, tex, st);
  }
  for (auto& t : list.hudTexts()) {
    // The anchor point is placed by the alignment: a zero-size rect at the point.
    text(t.text, Rect{t.position.x, t.position.y, 0, 0}, t.size, t.alignment, t.color, false);
  }

  if (toast && font_) {
    // Scales with the screen height, from 0.5 up. At 720 the factor is 1: the text is 22 high, the
    // box 44, and its top is at 720 - 44 - 40 = 636.
    float ui = std::max(0.5f, float(size.y) / 720.0f);
    float px = 22 * ui;
    float w = font_->measure(*toast, px) + 40 * ui, h = px * 2.0f;
    Rect box{(float(size.x) - w) * 0.5f, float(size.y) - h - 40 * ui, w, h};
    Style st;
    // Half the height as radius gives the box round ends.
    st.radius = h * 0.5f;
    quad(box, {0, 0}, {1, 1}, {0.1f, 0.1f, 0.12f, 0.85f}, textures_.white(), st);
    text(*toast, box, px, TextAnchor::MiddleCenter, {1, 1, 1, 1}, false);
  }
  glBindVertexArray(0);
  // Depth test and culling stay off, so a later 3D pass has to enable what it needs.
  glDisable(GL_BLEND);
}

}  // namespace ft::render
