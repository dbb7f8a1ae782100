// The visual effect helpers: blink timing, the scroll pager's page count, the custom pulse's stop
// and resume, the turning prop's reversal, the hit effects' half second and the vehicle paint.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/store/MemoryStore.h"
#include "game/frontend/ToolSpriteChanger.h"
#include "game/utils/ScaleEffectCustom.h"
#include "game/utils/blinkEffect.h"
#include "game/utils/effects_cont.h"
#include "game/utils/paintChange.h"
#include "game/utils/particlesCollision.h"
#include "game/utils/particlesController.h"
#include "game/utils/randomColorsAndAssign.h"
#include "game/utils/rotate_script.h"
#include "game/utils/scrollsMoveCont.h"
#include "game/utils/traverseALL.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/particles.h"
#include "platform/paths.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game::test {
namespace {

// Each test gets its own instance, and so a new world and an empty store. Nothing is loaded from
// the pack: a test builds the objects it needs, switches them on and steps frames by hand, so time
// passes only inside frames().
class Effects : public ::testing::Test {
 protected:
  Effects() {
    ft::log::setQuiet(true);
    world = std::make_unique<ft::World>(ft::Pack::empty("farm"));
    // The store, the UI and the physics go in before a test adds its first component, so they are
    // there when one starts.
    world->provide<ft::Store>(store);
    ft::installUI(*world);
    ft::installPhysics(*world);
  }
  // An inactive object, so components added to it start when it is switched on.
  ft::GameObject& object(const char* name) {
    // The caller sets the component's fields while the object is off and then calls
    // setActive(true). On an active object the component could start with its default values.
    ft::GameObject& o = world->createObject(name);
    o.setActive(false);
    return o;
  }
  // Sixty frames make one second of game time, so the tests count durations in frames: half a
  // second is 30.
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->frame(1.0 / 60);
  }
  // Declared before the world because members are built in this order and destroyed in reverse:
  // the constructor hands over a store that exists, and the fixture lets go of it after the world
  // has gone.
  std::shared_ptr<ft::MemoryStore> store = std::make_shared<ft::MemoryStore>();
  std::unique_ptr<ft::World> world;
};

// The delay of 2 s is 120 frames and the period of 0.5 s is 30, so changes are due at about frames
// 121, 151, 181 and 211. The next would be at 241, just past the loop, hence exactly four.
TEST_F(Effects, ABlinkFirstChangesAfterItsDelayThenEveryPeriod) {
  ft::GameObject& o = object("Blink");
  auto& image = o.addComponent<ft::Image>();
  auto& blink = o.addComponent<blinkEffect>();
  blink.delay = 2;
  blink.time = 0.5f;
  o.setActive(true);
  // The frames at which the image changes, over four seconds.
  std::vector<int> changes;
  bool shown = image.enabled();
  for (int f = 1; f <= 240; ++f) {
    frames(1);
    if (image.enabled() != shown) changes.push_back(f);
    shown = image.enabled();
  }
  ASSERT_EQ(changes.size(), 4u);
  // One frame of slack either way, since the sum of many 1/60 steps can pass a limit a frame early
  // or late.
  for (std::size_t i = 0; i < changes.size(); ++i) EXPECT_NEAR(changes[i], 121 + 30 * int(i), 1) << i;
}

// Two steps right end at index 2 and two steps left at 1, not 0: the lowest page is 1 and a
// further step left is held there.
TEST_F(Effects, ThePagerCountsPagesWithinItsRangeAndSettlesNearTheEnd) {
  ft::GameObject& o = object("Pager");
  auto& bar = world->createObject("Bar").addComponent<ft::Scrollbar>();
  auto& pager = o.addComponent<scrollsMoveCont>();
  pager.sBar = &bar;
  o.setActive(true);
  pager.right();
  pager.right();
  EXPECT_EQ(pager.currentIndex, 2);
  frames(60);
  // The bar glides over several frames, and act goes off once it has settled. It settles close to
  // the end and not exactly on it, so the values are checked against 0.97 and 0.03 instead of 1
  // and 0.
  EXPECT_FALSE(pager.act);
  EXPECT_GT(bar.value(), 0.97f);
  pager.left();
  pager.left();
  EXPECT_EQ(pager.currentIndex, 1);
  frames(60);
  EXPECT_LT(bar.value(), 0.03f);
}

TEST_F(Effects, TheCustomPulseStopsOnItsStartScaleAndResumesGrowingFromThere) {
  ft::GameObject& o = object("Button");
  // A start scale other than 1 shows that the pulse works from the object's own scale: a pulse
  // tied to 1 would fail the checks against 2.
  o.transform().setLocalScale(glm::vec3(2.0f));
  auto& pulse = o.addComponent<ScaleEffectCustom>();
  pulse.speed = 1;
  o.setActive(true);
  frames(10);
  const float grown = o.transform().localScale().x;
  EXPECT_GT(grown, 2.0f);
  EXPECT_FALSE(pulse.dec);
  pulse.stop();
  // Compared exactly, because stop() must put the start scale back and not merely halt at the size
  // reached. The five frames that follow show that a stopped pulse no longer writes to the scale.
  EXPECT_EQ(o.transform().localScale(), glm::vec3(2.0f));
  frames(5);
  EXPECT_EQ(o.transform().localScale(), glm::vec3(2.0f));
  pulse.resume();
  frames(5);
  EXPECT_GT(o.transform().localScale().x, 2.0f);
  // It turns round near its goal, 0.1 above the start, and comes back.
  frames(600);
  // Ten seconds cover many turns, so the phase at the last frame is not known. The scale only has
  // to lie between the start, 2.0, and the goal, 2.1, with a little room for rounding.
  EXPECT_LE(o.transform().localScale().x, 2.1f + 1e-4f);
  EXPECT_GE(o.transform().localScale().x, 2.0f - 1e-4f);
}

// The control and the pulse sit on the same object and the test never calls stop() or resume()
// itself: the change of running has to come from the press on the control.
TEST_F(Effects, AControlsPressesAlternateBetweenStoppingAndResumingItsPulse) {
  ft::GameObject& o = object("Accelerate");
  o.addComponent<ft::RectTransform>();
  auto& control = o.addComponent<ft::ControlAxisButton>();
  auto& pulse = o.addComponent<ScaleEffectCustom>();
  pulse.speed = 1;
  o.setActive(true);
  frames(10);
  // One full press, down and up. The pulse must switch once for the pair; if both halves switched
  // it, running would end where it began.
  const auto press = [&] {
    ft::PointerEventData e;
    control.pointerPressed(e);
    control.pointerReleased(e, true, false);
  };
  press();  // stops: back to the start scale, and it stays there
  EXPECT_FALSE(pulse.running);
  EXPECT_EQ(o.transform().localScale(), pulse.OrigVec);
  frames(5);
  EXPECT_EQ(o.transform().localScale(), pulse.OrigVec);
  press();  // resumes
  EXPECT_TRUE(pulse.running);
  frames(5);
  EXPECT_GT(o.transform().localScale().x, pulse.OrigVec.x);
  press();
  EXPECT_FALSE(pulse.running);
}

// The controller takes the direction from the interface element and the depth from the burst. With
// the element in the middle of the screen and the burst at (3, 2, 10), the result is (0, 0, 10): x
// and y are replaced and the 10 along the camera's view is kept.
TEST_F(Effects, TheCoinBurstSitsBehindItsInterfaceElementAtItsOwnDepth) {
  ft::GameObject& camObject = world->createObject("Camera");
  auto& cam = camObject.addComponent<ft::Camera>();  // at the origin, looking along +z
  ft::GameObject& canvas = world->createObject("Canvas");
  canvas.addComponent<ft::RectTransform>();
  canvas.addComponent<ft::Canvas>();
  ft::GameObject& counter = world->createObject("Counter", &canvas.transform());
  auto& rt = counter.addComponent<ft::RectTransform>();
  rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};  // the middle of the screen
  ft::GameObject& coins = object("Coins");
  auto& burst = coins.addComponent<ft::ParticleSystem>();
  // Without this the burst could play from the moment it is switched on, and isPlaying() would not
  // show that coinsPlay() started it.
  burst.playOnAwake = false;
  coins.setActive(true);
  burst.transform().setPosition({3, 2, 10});
  ft::GameObject& o = object("Particles");
  auto& controller = o.addComponent<particlesController>();
  controller.coins = &burst;
  controller.rt = &rt;
  controller.cam = &cam;
  o.setActive(true);
  frames(1);
  EXPECT_NEAR(controller.wPos.x, 0.0f, 1e-3f);
  EXPECT_NEAR(controller.wPos.y, 0.0f, 1e-3f);
  EXPECT_NEAR(controller.wPos.z, 10.0f, 1e-3f);
  EXPECT_FALSE(burst.isPlaying());
  // Moved to the top-right corner and played: still 10 in front, now up and to one side.
  rt.anchorMin = rt.anchorMax = {1.0f, 1.0f};
  burst.transform().setPosition({0, 0, -4});  // behind the camera: the default depth is taken
  // The position is worked out again inside this call, with no frame in between, so the new anchor
  // and the new depth must already count.
  controller.coinsPlay();
  EXPECT_TRUE(burst.isPlaying());
  // The camera looks along +z, so the dot product with that axis is the depth in front of it. A
  // burst at z = -4 has a negative depth, which cannot be used.
  EXPECT_NEAR(glm::dot(controller.wPos, glm::vec3(0, 0, 1)), particlesController::kDefaultDepth, 1e-3f);
  EXPECT_GT(controller.wPos.y, 0.5f);
  // Only the distance to the side is checked; which sign of x is the right of the screen is left
  // open.
  EXPECT_GT(std::abs(controller.wPos.x), 0.5f);
  EXPECT_EQ(burst.transform().position(), controller.wPos);
}

// Two paths of twelve waypoints and a group of four cars, each with its body's "Paint" renderer.
std::string trafficScene(int slot) {
  std::string paths;
  for (int p = 0; p < 2; ++p) {
    std::string points;
    // Waypoint w of path p lies at (10w, 0, 50p). Twelve points leave room for the second start at
    // index 6 and its next point, 7. The comma goes before every entry but the first, which keeps
    // the JSON valid.
    for (int w = 0; w < 12; ++w)
      points += std::string(w ? "," : "") + R"({"name": "W)" + std::to_string(w) + R"(", "position": [)" +
                std::to_string(w * 10) + ", 0, " + std::to_string(p * 50) + "]}";
    paths += std::string(p ? "," : "") + R"({"name": "Path)" + std::to_string(p) + R"(", "children": [)" +
             points + "]}";
  }
  std::string cars;
  // Speed 0 keeps the cars from moving on, so after a frame their target is still the one given at
  // the start.
  for (int c = 0; c < 4; ++c)
    cars += std::string(c ? "," : "") + R"({"name": "Car)" + std::to_string(c) +
            R"(", "components": [{"type": "PathMover", "speed": 0}], "children": [{"name": "Body",
              "children": [{"name": "Paint", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]}]}]})";
  // The slot goes into rMatIndex, the material index to paint on the renderer named in rNames. The
  // tests pass 0 for a slot that exists and 2 for one that does not.
  return R"({"objects": [{"name": "Paths", "children": [)" + paths + R"(]},
    {"name": "Traffic", "components": [{"type": "randomColorsAndAssign", "arraySize": 2,
      "arrayColors": [[1, 0, 0, 1], [0, 0, 1, 1]], "matToSearch": {"color": [1, 1, 1, 1], "unlit": true},
      "rNames": ["Paint"], "rMatIndex": [)" +
         std::to_string(slot) + R"(], "waypointsParent": "/Paths@Transform",
      "startingPointAsd": 0, "startingPointAsd2": 6, "threshHH": 2}],
     "children": [)" +
         cars + "]}]}";
}

TEST_F(Effects, AGroupGetsTwoMoversPerPathAndRandomColours) {
  world->loadSceneFromText(trafficScene(0), "traffic.json", 0);
  frames(1);
  const auto mover = [&](int car) {
    return world->findByPath("/Traffic/Car" + std::to_string(car))->getComponent<ft::PathMover>();
  };
  // Car i and car i + 2 share path i, the second further along.
  for (int car = 0; car < 4; ++car) {
    SCOPED_TRACE(car);
    // The remainder gives the path: cars 0 and 2 follow Path0, cars 1 and 3 Path1.
    EXPECT_EQ(mover(car)->path.get(), world->findByPath("/Paths/Path" + std::to_string(car % 2)));
    EXPECT_TRUE(mover(car)->isMoving());
    // The target is the waypoint after the starting one: cars 0 and 1 start at 0 and head for 1,
    // cars 2 and 3 start at 6 and head for 7.
    EXPECT_EQ(mover(car)->targetPoint(), car < 2 ? 1 : 7);
    const auto& m = world->findByPath("/Traffic/Car" + std::to_string(car) + "/Body/Paint")
                        ->getComponent<ft::MeshRenderer>()
                        ->material;
    // The choice is random, so either listed colour passes. Both differ from the template's white,
    // so a car left unpainted would fail.
    EXPECT_TRUE(m.color == glm::vec4(1, 0, 0, 1) || m.color == glm::vec4(0, 0, 1, 1));
    EXPECT_TRUE(m.unlit);  // a copy of the template, coloured
  }
  // A slot the renderer does not have is reported, and the paint stays.
  ft::log::clearCapture();
  world->loadSceneFromText(trafficScene(2), "traffic.json", 0);
  frames(1);
  EXPECT_EQ(world->findByPath("/Traffic/Car0/Body/Paint")->getComponent<ft::MeshRenderer>()->material.color,
            glm::vec4(1));
  EXPECT_TRUE(ft::log::capturedContains("slot 2 is left alone"));
}

// The turn is one degree a frame at speed 1, not scaled by the frame's length. At frame 310 the
// prop has turned about 300 forward and 10 back, so it stands near 290, and 60 frames later near
// 230.
TEST_F(Effects, ATurningPropReversesEveryPeriodAtAFixedAnglePerFrame) {
  ft::GameObject& o = object("Prop");
  auto& prop = o.addComponent<rotate_script>();
  prop.speed = 1;
  o.setActive(true);
  const auto yaw = [&] { return glm::degrees(glm::angle(o.transform().localRotation())); };
  frames(120);
  EXPECT_NEAR(yaw(), 120.0f, 0.5f);
  frames(190);  // past five seconds: turning back
  EXPECT_LT(prop.speed, 0.0f);
  // The way back is measured from here and not from an absolute angle, because the frame of the
  // reversal may shift by one.
  const float at5 = yaw();
  frames(60);
  EXPECT_NEAR(yaw(), at5 - 60.0f, 1.0f);
  frames(240);  // past ten seconds: forward again
  // By now 120 + 190 + 60 + 240 = 610 frames have run, ten more than the 600 of the second
  // reversal.
  EXPECT_GT(prop.speed, 0.0f);
}

TEST_F(Effects, AHitEffectShowsAboveThePointForHalfASecond) {
  ft::GameObject& o = object("Effects");
  auto& fx = o.addComponent<effects_cont>();
  ft::GameObject& smoke = world->createObject("Smoke");
  smoke.setActive(false);
  fx.p2 = &smoke;
  o.setActive(true);
  EXPECT_EQ(effects_cont::instance.get(), &fx);
  fx.playPart2({3, 0, 4});
  EXPECT_TRUE(smoke.activeSelf());
  // The effect is raised by one unit: the point (3, 0, 4) becomes (3, 1, 4).
  EXPECT_EQ(smoke.transform().position(), glm::vec3(3, 1, 4));
  // Half a second is 30 frames. The effect is checked at 28 and at 32, two frames to each side, so
  // rounding of the frame times cannot decide the result.
  frames(28);
  EXPECT_TRUE(smoke.activeSelf());
  frames(4);
  EXPECT_FALSE(smoke.activeSelf());
  fx.playPart1({0, 0, 0});  // no p1: nothing happens
}

TEST_F(Effects, ThePaintFollowsTheSelectedVehicle) {
  // Stored before the object is switched on, because the paint is chosen at that moment. The value
  // is an index from zero: 1 picks the second colour, blue.
  store->setInt("GUNS", 1);
  ft::GameObject& body = world->createObject("Body");
  auto& renderer = body.addComponent<ft::MeshRenderer>();
  ft::GameObject& o = object("Paint");
  auto& paint = o.addComponent<paintChange>();
  paint.useColor = true;
  paint.colors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
  paint.mats.emplace_back(&renderer);
  o.setActive(true);
  EXPECT_EQ(renderer.material.color, glm::vec4(0, 0, 1, 1));
  // The testing option wins over the store; an index past the list leaves the paint.
  o.setActive(false);
  // The paint is chosen anew each time the object is switched on, so the fields are changed while
  // it is off. Index 0 gives red although the store still says 1.
  paint.zTestingOpt = true;
  paint.zTestingOpt_i = 0;
  o.setActive(true);
  EXPECT_EQ(renderer.material.color, glm::vec4(1, 0, 0, 1));
  o.setActive(false);
  // Only indexes 0 and 1 exist. The red checked below is what the step before left on the
  // renderer.
  paint.zTestingOpt_i = 5;
  o.setActive(true);
  EXPECT_EQ(renderer.material.color, glm::vec4(1, 0, 0, 1));
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(Effects, ScenePreparationAddsCollidersCountsMeshesAndPlacesPairs) {
  ft::GameObject& root = object("Town");
  ft::GameObject& wall = world->createObject("Wall", &root.transform());
  wall.addComponent<ft::MeshFilter>().shape = ft::MeshShape::Box;
  wall.addComponent<ft::MeshRenderer>();
  ft::GameObject& ball = world->createObject("Ball", &root.transform());
  ball.addComponent<ft::MeshFilter>().shape = ft::MeshShape::Sphere;
  ball.addComponent<ft::MeshRenderer>();
  ball.addComponent<ft::SphereCollider>();
  auto& prep = root.addComponent<traverseALL>();
  prep.whatDoYouWantToDo = traverseALL::setColliders;
  root.setActive(true);
  frames(1);
  // The wall got a box the size of its mesh; the ball kept the collider it had.
  auto* box = wall.getComponent<ft::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size, glm::vec3(1));
  // Counted through the base type, so an added collider of another shape would show up too.
  EXPECT_EQ(ball.getComponents<ft::Collider>().size(), 1u);

  // The census renames each mesh that is heavier than all before it.
  prep.whatDoYouWantToDo = traverseALL::testTraverser;
  prep.buttonG();
  // The wall is visited first and sets the record, then the ball beats it, so both are renamed. In
  // the opposite order the box would have kept its name. The number in the name is the mesh's
  // count of vertex positions.
  EXPECT_EQ(wall.name(), "heavy" + std::to_string(ft::Mesh::box().positions.size()));
  EXPECT_EQ(ball.name(), "heavy" + std::to_string(ft::Mesh::sphere().positions.size()));

  // Pairs: the second child goes to the first.
  ft::GameObject& pair = world->createObject("Pair");
  world->createObject("A", &pair.transform()).transform().setPosition({1, 2, 3});
  world->createObject("B", &pair.transform());
  prep.npArray = {&pair};
  prep.setNP();
  EXPECT_EQ(pair.transform().child(1)->position(), glm::vec3(1, 2, 3));
}

TEST_F(Effects, TheToolPictureShowsTheToolButTheTrailer) {
  // These pointers own the two sprites for the length of the test; the tool and the image are only
  // given their addresses.
  const auto aPicture = ft::Sprite::make("cultivator", 8, 8);
  const auto bPicture = ft::Sprite::make("seedDrill", 8, 8);
  const ft::Sprite& a = *aPicture;
  const ft::Sprite& b = *bPicture;
  ft::GameObject& o = object("Tool");
  auto& image = o.addComponent<ft::Image>();
  auto& tool = o.addComponent<ToolSpriteChanger>();
  tool.tools = {&a, &b};
  // Tool numbers start at 1: show(2) takes the second picture, at index 1. The numbers 7 and 3 lie
  // past the list of two and leave the image as it was.
  tool.show(2);
  EXPECT_EQ(image.sprite, &b);
  tool.show(7);
  EXPECT_EQ(image.sprite, &b);
  tool.show(1);
  EXPECT_EQ(image.sprite, &a);
  tool.show(3);  // no picture for it
  EXPECT_EQ(image.sprite, &a);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Takes the message "damage" as a health component would.
class DamageCounter : public ft::Component {
 public:
  int hits = 0;
  void damage() { ++hits; }
};
// The message is looked up by its name, so the method has to be registered under exactly "damage".
FT_COMPONENT(DamageCounter) {
  t.method("damage", &DamageCounter::damage);
}

TEST_F(Effects, DamagingParticlesSendDamageToWhatTheyHitOnly) {
  ft::GameObject& hose = object("Hose");
  auto& system = hose.addComponent<ft::ParticleSystem>();
  auto& particles = hose.addComponent<particlesCollision>();
  particles.currentIndex = 1;
  hose.setActive(true);
  frames(1);
  // The system lands in the slot that currentIndex names, here the second of two.
  ASSERT_EQ(particles.particles_.size(), 2u);
  EXPECT_EQ(particles.particles_[1].get(), &system);
  ft::GameObject& fire = world->createObject("Fire");
  auto& counter = fire.addComponent<DamageCounter>();
  particles.onParticleCollision(fire);
  particles.onParticleCollision(hose);
  ft::GameObject& rock = world->createObject("Rock");  // no receiver: nothing happens
  particles.onParticleCollision(rock);
  // Fire is the one object with a receiver, so three calls give a single hit.
  EXPECT_EQ(counter.hits, 1);
  EXPECT_EQ(particles.collisionEvents, 2);
}

}  // namespace
}  // namespace game::test
