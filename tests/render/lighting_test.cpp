// The look of the world: the sun's shadow map fitted to the view, shadows, fog and the draw
// distance, vertex colours, instancing, and the quality levels that turn them down.
#include <random>

#include "engine/render/ShadowMap.h"
#include "gl_fixture.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render.h"

namespace fttest {
namespace {

TEST(RenderQuality, LevelsDrawLessAsTheyGoDownAndOnlyGoDownWhenLowered) {
  auto low = ft::RenderQuality::preset(ft::QualityLevel::Low);
  auto medium = ft::RenderQuality::preset(ft::QualityLevel::Medium);
  auto high = ft::RenderQuality::preset(ft::QualityLevel::High);
  EXPECT_EQ(low.shadowMapSize, 0);
  EXPECT_LT(low.resolutionScale, 1.0f);
  EXPECT_LT(medium.shadowMapSize, high.shadowMapSize);
  EXPECT_LT(low.drawDistance, medium.drawDistance);
  EXPECT_LT(medium.drawDistance, high.drawDistance);
  for (auto l : {ft::QualityLevel::Low, ft::QualityLevel::Medium, ft::QualityLevel::High})
    EXPECT_EQ(ft::RenderQuality::parse(ft::RenderQuality::name(l)), l);
  EXPECT_EQ(ft::RenderQuality::parse("High"), std::nullopt);

  ft::World w(ft::Pack::empty("q"));
  EXPECT_EQ(ft::RenderQuality::of(w).level, ft::QualityLevel::Medium);
  ft::RenderQuality::lowerTo(w, ft::QualityLevel::High);
  EXPECT_EQ(ft::RenderQuality::of(w).level, ft::QualityLevel::Medium) << "lowering never raises";
  ft::RenderQuality::lowerTo(w, ft::QualityLevel::Low);
  EXPECT_EQ(ft::RenderQuality::of(w).level, ft::QualityLevel::Low);
  ft::RenderQuality::set(w, ft::QualityLevel::High);
  EXPECT_EQ(ft::RenderQuality::of(w).level, ft::QualityLevel::High);
}

// Everything the camera sees within the shadowed distance lands inside the map, casters up to the
// reach toward the sun too; and the map moves by whole texels when the camera moves.
TEST(ShadowView, CoversTheViewUpToTheDistanceAndMovesByWholeTexels) {
  const glm::vec3 sun = glm::normalize(glm::vec3(0.3f, -0.8f, 0.5f));
  const int size = 1024;
  const float distance = 50, nearPlane = 0.3f, farPlane = 1000;
  glm::mat4 proj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, nearPlane, farPlane);
  auto viewAt = [&](glm::vec3 eye) {
    return glm::lookAt(eye, eye + glm::vec3(0.2f, -0.3f, 1.0f), {0, 1, 0});
  };
  glm::mat4 view = viewAt({3, 2, -7});
  ft::render::ShadowView sv =
      ft::render::fitShadowView(proj * view, nearPlane, farPlane, distance, sun, size);
  EXPECT_GT(sv.texelWorld, 0);
  EXPECT_LT(sv.texelWorld, 0.15f) << "a 1024 map over a 50 m view";

  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1), depth(nearPlane, distance);
  glm::mat4 invView = glm::inverse(view);
  float tanHalf = std::tan(glm::radians(30.0f));
  for (int i = 0; i < 500; ++i) {
    float z = depth(rng);
    glm::vec3 local(u(rng) * z * tanHalf * 16.0f / 9.0f, u(rng) * z * tanHalf, -z);
    glm::vec3 p = glm::vec3(invView * glm::vec4(local, 1));
    for (glm::vec3 q : {p, p - sun * 60.0f}) {
      glm::vec4 s = sv.lookup * glm::vec4(q, 1);
      ASSERT_TRUE(s.x > 0 && s.x < 1 && s.y > 0 && s.y < 1 && s.z > 0 && s.z < 1)
          << "point " << q.x << ", " << q.y << ", " << q.z << " maps to " << s.x << ", " << s.y << ", "
          << s.z;
    }
  }

  // Two cascades: the near one covers the view up to the split in finer texels, the far one
  // from the split on.
  const float split = 10;
  auto nearPart = ft::render::fitShadowView(proj * view, nearPlane, farPlane, split, sun, size);
  auto farPart =
      ft::render::fitShadowView(proj * view, nearPlane, farPlane, distance, sun, size, 80.0f, split);
  EXPECT_LT(nearPart.texelWorld, sv.texelWorld * 0.5f);
  for (int i = 0; i < 500; ++i) {
    float z = depth(rng);
    glm::vec3 local(u(rng) * z * tanHalf * 16.0f / 9.0f, u(rng) * z * tanHalf, -z);
    glm::vec4 s = (z < split ? nearPart : farPart).lookup * (invView * glm::vec4(local, 1));
    ASSERT_TRUE(s.x > 0 && s.x < 1 && s.y > 0 && s.y < 1 && s.z > 0 && s.z < 1) << "at depth " << z;
  }

  // A fixed point's texel position keeps its fraction when the camera moves a little.
  glm::vec3 fixed(5, 0, 10);
  auto texel = [&](glm::vec3 eye) {
    auto v = ft::render::fitShadowView(proj * viewAt(eye), nearPlane, farPlane, distance, sun, size);
    return glm::vec2(v.lookup * glm::vec4(fixed, 1)) * float(size);
  };
  glm::vec2 a = texel({3, 2, -7}), b = texel({3.37f, 2.05f, -6.81f});
  glm::vec2 fa = a - glm::floor(a), fb = b - glm::floor(b);
  EXPECT_NEAR(fa.x, fb.x, 2e-3f);
  EXPECT_NEAR(fa.y, fb.y, 2e-3f);
}

// A small world built in code: a camera looking straight down on a ground plane, a sun low in the
// south (its light travelling toward +Z and down) and a tall box standing at the origin.
class Lighting : public RenderWorld {
 protected:
  ft::Camera* cam = nullptr;
  ft::GameObject* box = nullptr;

  void SetUp() override {
    RenderWorld::SetUp();
    if (!renderer) return;
    ft::GameObject& c = world->createObject("Camera");
    c.transform().setPosition({0, 20, 2});
    c.transform().setEulerAngles({90, 0, 0});
    cam = &c.addComponent<ft::Camera>();
    ft::GameObject& sun = world->createObject("Sun");
    sun.transform().setEulerAngles({55, 0, 0});
    sun.addComponent<ft::Light>();
    ft::GameObject& ground = world->createObject("Ground");
    ground.transform().setLocalScale({10, 1, 10});
    ground.addComponent<ft::MeshFilter>().shape = ft::MeshShape::Plane;
    ground.addComponent<ft::MeshRenderer>().material.color = {0.8f, 0.8f, 0.8f, 1};
    box = &world->createObject("Post");
    box->transform().setPosition({0, 1.5f, 0});
    box->transform().setLocalScale({1, 3, 1});
    box->addComponent<ft::MeshFilter>();
    box->addComponent<ft::MeshRenderer>().material.color = {0.8f, 0.3f, 0.2f, 1};
  }
  int brightness(const std::vector<uint8_t>& px, glm::vec3 worldPoint) {
    glm::vec3 p = cam->worldToScreenPoint(worldPoint, glm::vec2(size));
    glm::ivec4 c = pixel(px, {p.x, p.y});
    return c.x + c.y + c.z;
  }
};

TEST_F(Lighting, TheSunCastsShadowsThatTheLowQualityLeavesOut) {
  const glm::vec3 inShadow(0, 0, 1.4f), inSun(3, 0, 1.4f), beside(-3, 0, 1.4f);
  // From 20 m up the ground lies in the far cascade, from 7 m in the near one.
  for (float height : {20.0f, 7.0f})
    for (auto level : {ft::QualityLevel::Medium, ft::QualityLevel::High}) {
      SCOPED_TRACE(std::string(ft::RenderQuality::name(level)) + " from " + std::to_string(height) + " m");
      cam->transform().setPosition({0, height, 2});
      ft::RenderQuality::set(*world, level);
      auto px = frame();
      EXPECT_GT(renderer->stats().shadowCasters, 0);
      EXPECT_LT(brightness(px, inShadow), brightness(px, inSun) * 17 / 20) << "the post's shadow";
      EXPECT_NEAR(brightness(px, inSun), brightness(px, beside), 6) << "open ground is evenly lit (no acne)";
      // The shadow starts at the foot of the post (it does not float off it).
      EXPECT_LT(brightness(px, {0, 0, 0.6f}), brightness(px, inSun) * 17 / 20);
    }
  cam->transform().setPosition({0, 20, 2});
  ft::RenderQuality::set(*world, ft::QualityLevel::Low);
  auto px = frame();
  EXPECT_EQ(renderer->stats().shadowCasters, 0);
  EXPECT_NEAR(brightness(px, inShadow), brightness(px, inSun), 6);
  EXPECT_EQ(renderer->stats().worldSize, glm::ivec2(glm::vec2(size) * 0.7f + 0.5f))
      << "drawn at a lower resolution";
}

TEST_F(Lighting, ThingsOutOfViewCastShadowsIntoItAndOnlyThoseAreDrawnInTheMap) {
  // Looking down on the tip of the post's shadow: the post itself is behind the view's edge.
  cam->transform().setPosition({0, 4, 3.6f});
  for (glm::vec3 corner : {glm::vec3(0, 3, 0.5f), glm::vec3(0, 0, 0.5f)}) {
    const float y = cam->worldToScreenPoint(corner, glm::vec2(size)).y;
    ASSERT_TRUE(y < 0.0f || y > float(size.y)) << "the post is out of view";
  }
  ft::RenderQuality::set(*world, ft::QualityLevel::Medium);
  auto px = frame();
  const int casters = renderer->stats().shadowCasters;
  EXPECT_GT(casters, 0);
  EXPECT_LT(brightness(px, {0, 0, 1.6f}), brightness(px, {2.5f, 0, 1.6f}) * 17 / 20) << "the post's shadow";
  // A post far behind the camera, whose shadow falls far from the view, is left out of the map.
  ft::GameObject& behind = world->createObject("PostBehind");
  behind.transform().setPosition({0, 1.5f, -30});
  behind.transform().setLocalScale({1, 3, 1});
  behind.addComponent<ft::MeshFilter>();
  behind.addComponent<ft::MeshRenderer>();
  frame();
  EXPECT_EQ(renderer->stats().shadowCasters, casters);
}

TEST_F(Lighting, FacesAwayFromTheSunKeepTheSkyAndGroundAmbient) {
  ft::RenderQuality::set(*world, ft::QualityLevel::Low);
  auto* settings = &world->createObject("Sky").addComponent<ft::RenderSettings>();
  settings->environment.fog = false;
  settings->environment.ambientColor = {0, 0, 0, 1};
  settings->environment.ambientGroundColor = {0, 0, 0, 1};
  world->findByPath("/Sun")->getComponent<ft::Light>()->intensity = 0;
  EXPECT_LT(brightness(frame(), {3, 0, 1.4f}), 12) << "no sun and no ambient: black";
  settings->environment.ambientColor = {0.5f, 0.5f, 0.5f, 1};
  int sky = brightness(frame(), {3, 0, 1.4f});
  EXPECT_GT(sky, 150) << "the ground faces the sky ambient";
  settings->environment.ambientColor = {0, 0, 0, 1};
  settings->environment.ambientGroundColor = {0.5f, 0.5f, 0.5f, 1};
  EXPECT_LT(brightness(frame(), {3, 0, 1.4f}), 12) << "the ground light does not reach faces turned up";
}

TEST_F(Lighting, FarThingsFadeIntoTheFogAndPastTheDrawDistanceAreNotDrawn) {
  auto* settings = &world->createObject("Sky").addComponent<ft::RenderSettings>();
  settings->environment.fogColor = {1, 0, 1, 1};
  settings->environment.fogStart = 5;
  settings->environment.fogEnd = 10;
  auto px = frame();
  glm::vec3 p = cam->worldToScreenPoint({3, 0, 1.4f}, glm::vec2(size));
  EXPECT_TRUE(near(pixel(px, {p.x, p.y}), {255, 0, 255})) << "the ground is 20 m away, past the fog";
  settings->environment.fog = false;
  px = frame();
  EXPECT_FALSE(near(pixel(px, {p.x, p.y}), {255, 0, 255}, 60));

  ft::RenderQuality::set(*world, ft::QualityLevel::Low);
  const float reach = ft::RenderQuality::of(*world).drawDistance;
  box->transform().setPosition({0, 1.5f, reach + 50});
  cam->farClipPlane = reach * 3;
  frame();
  EXPECT_EQ(renderer->stats().culled, 1) << "the post beyond the draw distance";
}

TEST_F(Lighting, RepeatedMeshesAreDrawnTogetherWithTheirOwnColours) {
  ft::RenderQuality::set(*world, ft::QualityLevel::Low);
  frame();
  int base = renderer->stats().drawCalls;
  const glm::vec4 colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  std::vector<glm::vec3> spots;
  for (int i = 0; i < 60; ++i) {
    ft::GameObject& o = world->createObject("Crate");
    glm::vec3 at(float(i % 10) - 4.5f, 0.3f, float(i / 10) - 2.5f);
    o.transform().setPosition(at);
    o.transform().setLocalScale(glm::vec3(0.5f));
    o.addComponent<ft::MeshFilter>();
    auto& r = o.addComponent<ft::MeshRenderer>();
    r.material.color = colours[i % 3];
    r.material.unlit = true;
    spots.push_back(at + glm::vec3(0, 0.25f, 0));
  }
  auto px = frame();
  EXPECT_LE(renderer->stats().drawCalls, base + 1) << "sixty crates, one draw";
  for (int i = 0; i < 60; i += 7) {
    glm::vec3 p = cam->worldToScreenPoint(spots[std::size_t(i)], glm::vec2(size));
    glm::ivec4 want = glm::ivec4(colours[i % 3] * 255.0f);
    EXPECT_TRUE(near(pixel(px, {p.x, p.y}), glm::ivec3(want), 12)) << "crate " << i;
  }
}

// Closed things are drawn without their back faces: each still shows the faces turned to the
// camera, mirrored by a negative scale or not, and casts its shadow.
TEST_F(Lighting, ClosedThingsShowTheirFacesMirroredOrNot) {
  const glm::vec3 scales[] = {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, -1}};
  const glm::vec4 colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  std::vector<glm::vec3> tops;
  for (int i = 0; i < 4; ++i) {
    ft::GameObject& o = world->createObject("Crate");
    glm::vec3 at(float(i) * 2.0f - 3.0f, 0.5f, -3.0f);
    o.transform().setPosition(at);
    o.transform().setLocalScale(scales[i]);
    o.addComponent<ft::MeshFilter>();
    auto& r = o.addComponent<ft::MeshRenderer>();
    r.material.color = colours[i];
    r.material.unlit = true;
    tops.push_back(at + glm::vec3(0, 0.5f, 0));
  }
  ft::RenderQuality::set(*world, ft::QualityLevel::Medium);
  auto px = frame();
  for (int i = 0; i < 4; ++i) {
    glm::vec3 p = cam->worldToScreenPoint(tops[std::size_t(i)], glm::vec2(size));
    EXPECT_TRUE(near(pixel(px, {p.x, p.y}), glm::ivec3(colours[i] * 255.0f), 12)) << "crate " << i;
  }
  EXPECT_LT(brightness(px, {0, 0, 1.4f}), brightness(px, {3, 0, 1.4f}) * 17 / 20) << "the post's shadow";
}

TEST_F(Lighting, VertexColoursAndModelPartColoursShowThroughTheLight) {
  ft::RenderQuality::set(*world, ft::QualityLevel::Low);
  auto mesh = std::make_shared<ft::Mesh>(ft::Mesh::box(glm::vec3(2, 0.2f, 2)));
  for (auto& c : mesh->colors) c = {1, 0, 0, 1};  // red
  ft::GameObject& o = world->createObject("Painted");
  o.transform().setPosition({3, 0.2f, 1.4f});
  o.addComponent<ft::MeshFilter>().setMesh(mesh);
  o.addComponent<ft::MeshRenderer>();
  auto px = frame();
  glm::vec3 p = cam->worldToScreenPoint({3, 0.3f, 1.4f}, glm::vec2(size));
  glm::ivec4 c = pixel(px, {p.x, p.y});
  EXPECT_GT(c.x, 120);
  EXPECT_LT(c.y, 40);
  EXPECT_LT(c.z, 40);

  // A part colour (a model's material) multiplies the vertex colour: red times blue is black.
  auto parted = std::make_shared<ft::Mesh>(*mesh);
  parted->parts.push_back({0, uint32_t(parted->indices.size()), {0, 0, 1, 1}, nullptr});
  o.getComponent<ft::MeshFilter>()->setMesh(parted);
  c = pixel(frame(), {p.x, p.y});
  EXPECT_LT(c.x + c.y + c.z, 40);
}

}  // namespace
}  // namespace fttest
