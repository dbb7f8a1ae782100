// A pack that brings its own model, sound and vehicle as data (tests/fixtures/packs/addon): the
// engine loads and runs them without knowing any of their names.
#include <gtest/gtest.h>

#include "engine/render/OpenAlBackend.h"
#include "gl_fixture.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicles.h"

namespace fttest {
namespace {

class AddonPack : public ::testing::Test {
 protected:
  void SetUp() override {
    ft::log::setQuiet(true);
    ft::log::clearCapture();
    pack = ft::Pack::load(std::string(FT_TEST_FIXTURES) + "/packs/addon");
    ft::Pack::validate(pack);
    world = std::make_unique<ft::World>(pack);
    world->loadSceneImmediately(0);
  }
  void seconds(double s) {
    for (int i = 0; i < int(s * 60 + 0.5); ++i) world->frame(1.0 / 60);
  }
  std::shared_ptr<ft::Pack> pack;
  std::unique_ptr<ft::World> world;
};

TEST_F(AddonPack, ItsModelLoadsWithNodesTextureAndVertexColours) {
  auto* filter = world->findByPath("/Kart/Body")->getComponent<ft::MeshFilter>();
  ASSERT_TRUE(filter);
  auto mesh = filter->mesh();
  ASSERT_EQ(mesh.get(), pack->asset<ft::Mesh>("cart"));
  ASSERT_EQ(mesh->parts.size(), 2u) << "the textured deck and the crate";

  // The deck: a 2 x 2 square under a node raised by 1 and a child turned a quarter about Y. Its
  // corner at uv (0, 0) was at (-1, 0, 1) before the turn.
  const ft::MeshPart& deck = mesh->parts[0];
  ASSERT_TRUE(deck.texture);
  EXPECT_EQ(deck.texture->width, 2);
  EXPECT_FALSE(deck.texture->smooth) << "the file's sampler asks for nearest";
  EXPECT_EQ(deck.texture->pixels[0], 255);
  EXPECT_EQ(deck.texture->pixels[4], 0);
  bool corner = false;
  for (uint32_t i = deck.firstIndex; i < deck.firstIndex + deck.indexCount; ++i) {
    uint32_t v = mesh->indices[i];
    if (mesh->uvs[v] == glm::vec2(0, 0)) {
      EXPECT_LT(glm::length(mesh->positions[v] - glm::vec3(-1, 1, -1)), 1e-5f);
      corner = true;
    }
    EXPECT_NEAR(mesh->normals[v].y, 1.0f, 1e-5f);
  }
  EXPECT_TRUE(corner);

  // The crate: half a metre, at (-0.5, 1.25, 0) in the engine's axes, red on its right side.
  const ft::MeshPart& crate = mesh->parts[1];
  EXPECT_EQ(crate.texture, nullptr);
  EXPECT_EQ(crate.color, glm::vec4(0.5f, 0.5f, 0.5f, 1));
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (uint32_t i = crate.firstIndex; i < crate.firstIndex + crate.indexCount; ++i) {
    uint32_t v = mesh->indices[i];
    lo = glm::min(lo, mesh->positions[v]);
    hi = glm::max(hi, mesh->positions[v]);
    glm::vec4 c = mesh->colors[v];
    if (c == glm::vec4(1, 0, 0, 1))
      EXPECT_NEAR(mesh->positions[v].x, -0.25f, 1e-5f);
    else
      EXPECT_EQ(c, glm::vec4(0, 0, 1, 1));
  }
  EXPECT_LT(glm::length((lo + hi) * 0.5f - glm::vec3(-0.5f, 1.25f, 0)), 1e-5f);
  EXPECT_LT(glm::length(hi - lo - glm::vec3(0.5f)), 1e-5f);
}

TEST_F(AddonPack, ItsVehicleDrivesWithTheTuningOfItsPrefab) {
  auto* kart = world->findByPath("/Kart")->getComponent<ft::CarController>();
  ASSERT_TRUE(kart);
  EXPECT_FLOAT_EQ(kart->rigidbody()->mass, 300.0f);
  EXPECT_EQ(kart->rigidbody()->centerOfMass, glm::vec3(0, -0.2f, 0));
  seconds(1);
  EXPECT_EQ(kart->wheelsOnGround(), 4);
  kart->setDriverInput(1, 0, 0);
  float fastest = 0;
  for (int i = 0; i < 60 * 20; ++i) {
    world->frame(1.0 / 60);
    fastest = std::max(fastest, kart->speed());
  }
  EXPECT_GT(fastest, 30.0f * 0.9f) << "it reaches its own top speed";
  EXPECT_LT(fastest, 30.0f * 1.1f) << "and holds it";
  EXPECT_GT(kart->transform().position().z, 100.0f);
}

TEST_F(AddonPack, ItsSoundTakesItsLengthFromTheFileAndPlays) {
  const auto* horn = pack->asset<ft::AudioClip>("horn");
  ASSERT_TRUE(horn);
  EXPECT_NEAR(horn->length, 0.25f, 1e-4f);
  EXPECT_EQ(horn->frequency, 8000);
  EXPECT_EQ(horn->channels, 1);

  renderTestEnvironment();
  auto backend = ft::render::OpenAlBackend::open();
  ASSERT_NE(backend, nullptr) << "OpenAL Soft's null device (ALSOFT_DRIVERS=null) opens";
  ft::installAudio(*world, backend);
  auto* source = world->findByPath("/Kart")->getComponent<ft::AudioSource>();
  ASSERT_EQ(source->clip, horn);
  source->play();
  world->frame(1.0 / 60);
  EXPECT_EQ(backend->playingSources(), 1u);
  EXPECT_FALSE(ft::log::capturedContains("plays silently"));
  ft::AudioSystem::of(*world).setBackend(nullptr);
}

// Drawn from above, unlit: the deck shows its texture's cells and the crate its vertex colours
// times its material's grey, each part with its own material.
class AddonPackDrawn : public RenderWorld {};

TEST_F(AddonPackDrawn, EachPartShowsItsMaterial) {
  world = std::make_unique<ft::World>(ft::Pack::load(std::string(FT_TEST_FIXTURES) + "/packs/addon"));
  ft::installUI(*world);
  world->addSystem(renderer);
  ft::Screen::set(*world, size.x, size.y);
  ft::GameObject& cart = world->createObject("Cart");
  auto& filter = cart.addComponent<ft::MeshFilter>();
  filter.shape = ft::MeshShape::Model;
  filter.model = "cart";
  cart.addComponent<ft::MeshRenderer>().material.unlit = true;
  ft::GameObject& eye = world->createObject("Eye");
  eye.transform().setPosition({0, 6, 0});
  eye.transform().setEulerAngles({90, 0, 0});
  auto& cam = eye.addComponent<ft::Camera>();
  cart.setActive(false);
  (void)frame();
  const int without = renderer->stats().drawCalls;
  cart.setActive(true);
  auto px = frame();
  EXPECT_EQ(renderer->stats().drawCalls, without + 2) << "the textured deck, then the crate";
  auto at = [&](glm::vec3 p) {
    glm::vec3 s = cam.worldToScreenPoint(p, glm::vec2(size));
    return pixel(px, {s.x, s.y});
  };
  // The deck's cells: uv (0.25, 0.25) and (0.75, 0.75) white, the other two black.
  EXPECT_TRUE(near(at({-0.5f, 1, -0.5f}), {255, 255, 255}));
  EXPECT_TRUE(near(at({0.5f, 1, 0.5f}), {255, 255, 255}));
  EXPECT_TRUE(near(at({-0.5f, 1, 0.5f}), {0, 0, 0}));
  EXPECT_TRUE(near(at({0.5f, 1, -0.5f}), {0, 0, 0}));
  // The crate's top: nine tenths red near its right edge, nine tenths blue near its left.
  EXPECT_TRUE(near(at({-0.3f, 1.5f, 0}), {115, 0, 13}, 12));
  EXPECT_TRUE(near(at({-0.7f, 1.5f, 0}), {13, 0, 115}, 12));
}

// The farm's car has five parts of plain colours: they go to the device in one draw, looking as they
// would part by part.
TEST_F(RenderWorld, AModelOfPlainColoursIsOneDraw) {
  ft::GameObject& eye = world->createObject("Eye");
  eye.transform().setPosition({0, 1, -6});
  auto& cam = eye.addComponent<ft::Camera>();
  (void)frame();
  const int without = renderer->stats().drawCalls;
  ft::GameObject& car = world->createObject("Car");
  auto& filter = car.addComponent<ft::MeshFilter>();
  filter.shape = ft::MeshShape::Model;
  filter.model = "car";
  car.addComponent<ft::MeshRenderer>().material.unlit = true;
  auto px = frame();
  EXPECT_EQ(renderer->stats().drawCalls, without + 1);
  // The body's red (the palette's tractorRed, 0.82 0.18 0.13) on its rear.
  glm::vec3 body = cam.worldToScreenPoint({0, 0.5f, -2.0f}, glm::vec2(size));
  EXPECT_TRUE(near(pixel(px, {body.x, body.y}), {209, 46, 33}));
}

}  // namespace
}  // namespace fttest
