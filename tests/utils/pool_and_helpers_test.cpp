// The pickup pool, the pickup rows, the magnet, the memory-based draw distance and the per-frame
// driver of health components.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/MemoryStore.h"
#include "game/frontend/coinsManager.h"
#include "game/frontend/magnetPower.h"
#include "game/utils/optimize_accDevice.h"
#include "game/utils/optimize_update.h"
#include "game/utils/zObjectPooler.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/world.h"

namespace game::test {
namespace {

// Counts the driver's calls, as a health component of the action modes would take them.
class HealthStandIn : public ft::Component {
 public:
  // Kept apart so a test can tell one start followed by many steps from repeated starts.
  int starts = 0;
  int updates = 0;
  void StartO() { ++starts; }
  void UpdateO() { ++updates; }
};

// The type is registered once per process, however many tests ask, since the static's initialiser
// runs a single time. If the name is already taken, that type is returned instead, and the
// caller's dynamic_cast to HealthStandIn then gives null.
const ft::ComponentType& healthType() {
  static const bool registered = [] {
    if (ft::findComponentType(optimize_update::kHealthType)) return false;
    ft::registerComponent<HealthStandIn>(optimize_update::kHealthType,
                                         [](ft::ComponentTypeBuilder<HealthStandIn>& t) {
                                           // The driver reaches the component through these names,
                                           // so they must match the ones it calls.
                                           t.method("StartO", &HealthStandIn::StartO);
                                           t.method("UpdateO", &HealthStandIn::UpdateO);
                                         });
    return true;
  }();
  (void)registered;
  return *ft::findComponentType(optimize_update::kHealthType);
}

// Objects made here are active at once, unlike those of a fixture that starts them switched off. A
// test whose component must not start before its fields are set switches the object off first.
class Helpers : public ::testing::Test {
 protected:
  Helpers() {
    ft::log::setQuiet(true);
    ft::log::clearCapture();
    world = std::make_unique<ft::World>(ft::Pack::empty("farm"));
    world->provide<ft::Store>(std::make_shared<ft::MemoryStore>());
    ft::installPhysics(*world);
  }
  ft::GameObject& object(const std::string& name, ft::GameObject* parent = nullptr) {
    return world->createObject(name, parent ? &parent->transform() : nullptr);
  }
  // A pool with one kind per entry of `sizes`.
  zObjectPooler& pool(std::vector<int> sizes) {
    // The position in the list is the kind: 0 holds coins, 1 diamonds and 2 magnets. The pooler
    // stays off until the list is filled, because it sizes its indexes from it when it starts.
    ft::GameObject& o = object("Pool");
    o.setActive(false);
    auto& p = o.addComponent<zObjectPooler>();
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      ft::GameObject& parent = object(fmt::format("Kind{}", k));
      for (int i = 0; i < sizes[k]; ++i) object(fmt::format("K{}_{}", k, i), &parent).setActive(false);
      p.parentTypes.emplace_back(&parent);
    }
    o.setActive(true);
    return p;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->frame(1.0 / 60);
  }
  std::unique_ptr<ft::World> world;
};

TEST_F(Helpers, ThePoolHandsOutEachKindInOrderAndWrapsRound) {
  zObjectPooler& p = pool({3, 1});
  EXPECT_EQ(zObjectPooler::instance.get(), &p);
  // Each entry is the index last handed out, so -1 means none yet and the first call gives item 0.
  EXPECT_EQ(p.indexesTypes, (std::vector<int>{-1, -1}));
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) names.push_back(p.getCoin()->name());
  // Whether or not the earlier ones are still in use.
  EXPECT_EQ(names, (std::vector<std::string>{"K0_0", "K0_1", "K0_2", "K0_0", "K0_1"}));
  EXPECT_EQ(p.getDiamond()->name(), "K1_0");
  EXPECT_EQ(p.getDiamond()->name(), "K1_0");
  // Each kind keeps its own place: the two diamonds taken in between do not move the coins on.
  EXPECT_EQ(p.getCoin()->name(), "K0_2");
  // The pool hands out; it does not switch on.
  EXPECT_FALSE(p.getCoin()->activeSelf());
  // A kind the scene lacks is refused with a line, not a crash.
  EXPECT_EQ(p.getMagnet(), nullptr);
  EXPECT_EQ(p.getGeneral(-1), nullptr);
}

// For a row, a = 0 puts a diamond in the last place and b = 0 a magnet in the first; other values
// leave a coin. With a count of 1 the first place is also the last, so both rules meet on one
// pickup.
TEST_F(Helpers, ARowStartsWithAMagnetOneTimeInFourAndEndsWithADiamondOneTimeInFour) {
  using C = coinsManager;
  struct Case {
    int count, a, b;
    std::vector<int> kinds;
  };
  const Case cases[] = {
      {4, 1, 1, {C::Coin, C::Coin, C::Coin, C::Coin}},
      {4, 0, 1, {C::Coin, C::Coin, C::Coin, C::Diamond}},
      {4, 3, 0, {C::Magnet, C::Coin, C::Coin, C::Coin}},
      {4, 0, 0, {C::Magnet, C::Coin, C::Coin, C::Diamond}},
      // A single pickup: the magnet wins over the diamond.
      {1, 0, 0, {C::Magnet}},
      {1, 0, 2, {C::Diamond}},
      {1, 2, 2, {C::Coin}},
  };
  for (const Case& c : cases) {
    std::vector<int> kinds;
    for (int i = 0; i < c.count; ++i) kinds.push_back(C::kindFor(i, c.count, c.a, c.b));
    EXPECT_EQ(kinds, c.kinds) << "count " << c.count << ", a " << c.a << ", b " << c.b;
  }
}

TEST_F(Helpers, RowsAreLaidOnALaneAheadEveryIntervalFromThePool) {
  // Two rows need at most 20 coins, 2 diamonds and 2 magnets, so no kind wraps round and the index
  // of the coins can be read as a count.
  zObjectPooler& p = pool({30, 2, 2});
  ft::GameObject& lane = object("Lane");
  lane.transform().setPosition({4, 0, 0});
  ft::GameObject& ahead = object("Ahead");
  ft::GameObject& spawner = object("Rows");
  spawner.setActive(false);
  auto& rows = spawner.addComponent<coinsManager>();
  rows.lanes.emplace_back(&lane.transform());
  rows.primaryTarget = &ahead.transform();
  spawner.setActive(true);
  frames(50);
  EXPECT_EQ(p.indexesTypes[0], -1) << "the first row waits a second";
  frames(20);
  // Ten pickups on the lane, 3 units apart, the first 30 ahead; coins unless a magnet takes the
  // first place or a diamond the last.
  std::vector<float> places;
  // A row mixes kinds, so all three parents are searched. The places come out grouped by kind,
  // which is why they are sorted before being compared with 30, 33, up to 57.
  for (int k = 0; k < 3; ++k)
    for (auto& child : world->findByPath("/Kind" + std::to_string(k))->children()) {
      if (!child->activeSelf()) continue;
      EXPECT_FLOAT_EQ(child->transform().position().x, 4.0f);
      places.push_back(child->transform().position().z);
    }
  std::sort(places.begin(), places.end());
  ASSERT_EQ(places.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(places[std::size_t(i)], 30.0f + 3.0f * float(i), 1e-3f);
  // Ten coins leave the index at 9. A magnet in the first place and a diamond in the last each
  // save one coin, so 7 is the lowest.
  EXPECT_GE(p.indexesTypes[0], 7);
  EXPECT_LE(p.indexesTypes[0], 9);
  // The next row comes 5 seconds and the second's wait later.
  frames(60 * 5);
  // This is frame 370, about 6.2 s in. The first row came at about 1 s, so the next is due at
  // about 7 s, before frame 435 where the test looks again.
  EXPECT_LE(p.indexesTypes[0], 9);
  frames(65);
  // Two rows are 20 pickups, of which at most 4 are not coins: 16 coins leave the index at 15.
  EXPECT_GE(p.indexesTypes[0], 15);
}

// One object meets both conditions, the layer and the reach of 2. The second is near enough but on
// another layer, the third is on layer 8 but 5 units away; each shows that one condition alone is
// not enough.
TEST_F(Helpers, TheMagnetPullsWhatItFoundAndASecondPickupRestartsItsTime) {
  // The magnet rides on the player.
  ft::GameObject& player = object("Player");
  ft::GameObject& coin = object("Coin");
  coin.setLayer(8);
  coin.transform().setPosition({0, 0, 1.5f});
  coin.addComponent<ft::SphereCollider>().isTrigger = true;
  ft::GameObject& other = object("OtherLayer");
  other.transform().setPosition({0, 0, -1.5f});
  other.addComponent<ft::SphereCollider>().isTrigger = true;
  ft::GameObject& far = object("Far");
  far.setLayer(8);
  far.transform().setPosition({0, 0, 5});
  far.addComponent<ft::SphereCollider>().isTrigger = true;
  auto& magnet = object("Magnet", &player).addComponent<magnetPower>();
  magnet.playerTarget = &player.transform();
  magnet.lMask = ft::LayerMask(1u << 8);
  magnet.size_y = 2;
  magnet.speedCoinsMove = 1;
  frames(2);
  EXPECT_FLOAT_EQ(coin.transform().position().z, 1.5f) << "off until switched on";
  magnet.usePowerFunction();
  frames(60);
  // At one unit a second the coin goes from 1.5 to 0.5 in 60 frames.
  EXPECT_NEAR(coin.transform().position().z, 0.5f, 0.05f);
  EXPECT_FLOAT_EQ(other.transform().position().z, -1.5f);
  EXPECT_FLOAT_EQ(far.transform().position().z, 5.0f);
  // Three seconds in, a second magnet gives five more seconds from then.
  frames(120);
  magnet.usePowerFunction();
  // Seven seconds after the first pickup, so its five seconds are long over. Only the restart at
  // three seconds keeps the magnet on, until eight.
  frames(60 * 4);
  EXPECT_TRUE(magnet.usePowerBool);
  frames(70);
  EXPECT_FALSE(magnet.usePowerBool);
  // What was found is kept after the time ran out, until a pickup of it is collected.
  ASSERT_EQ(magnet.cols.size(), 1u);
  // Switching the coin off stands for collecting it. The list is tidied in the next frame even
  // though the power has run out.
  coin.setActive(false);
  frames(1);
  EXPECT_TRUE(magnet.cols.empty());
}

TEST_F(Helpers, LowMemoryShortensTheDrawDistanceInTwoSteps) {
  struct Case {
    int memory;
    std::vector<int> distances;
    float far;
  };
  // The limits are exclusive: 2200 changes nothing and 2199 takes the first distance, 1200 still
  // the first and 1199 the second. When the distance for a step is not listed, the camera keeps
  // its 1000; the second step does not fall back on the first entry.
  const Case cases[] = {{4096, {300, 150}, 1000}, {2200, {300, 150}, 1000}, {2199, {300, 150}, 300},
                        {1200, {300, 150}, 300},  {1199, {300, 150}, 150},  {1199, {300}, 1000},
                        {2199, {}, 1000}};
  for (const Case& c : cases) {
    auto& cam = object("Cam").addComponent<ft::Camera>();
    auto& cut = object("Cut").addComponent<optimize_accDevice>();
    cut.cams_.emplace_back(&cam);
    cut.arrayI = c.distances;
    cut.apply(c.memory);
    EXPECT_FLOAT_EQ(cam.farClipPlane, c.far) << c.memory << " MB, " << c.distances.size() << " distances";
  }
}

TEST_F(Helpers, LittleMemoryLowersTheRenderQualityButNeverRaisesIt) {
  // The quality belongs to the world and carries over from one call to the next, so the order of
  // the calls below matters.
  ft::RenderQuality::set(*world, ft::QualityLevel::High);
  auto& cut = object("Cut").addComponent<optimize_accDevice>();
  cut.apply(4096);
  EXPECT_EQ(ft::RenderQuality::of(*world).level, ft::QualityLevel::High);
  cut.apply(2199);  // no draw distances listed: the quality still goes down
  EXPECT_EQ(ft::RenderQuality::of(*world).level, ft::QualityLevel::Medium);
  cut.apply(1199);
  EXPECT_EQ(ft::RenderQuality::of(*world).level, ft::QualityLevel::Low);
  cut.apply(2199);
  EXPECT_EQ(ft::RenderQuality::of(*world).level, ft::QualityLevel::Low)
      << "a later, milder cut keeps the lower one";
}

TEST_F(Helpers, TheDriverStartsItsHealthComponentsAfterTheDelayThenStepsThemEveryFrame) {
  const ft::ComponentType& type = healthType();
  ft::GameObject& root = object("Enemies");
  auto* a = dynamic_cast<HealthStandIn*>(&object("A", &root).addComponent(type));
  ft::GameObject& hidden = object("B", &root);
  auto* b = dynamic_cast<HealthStandIn*>(&hidden.addComponent(type));
  hidden.setActive(false);
  ASSERT_TRUE(a && b) << "the game has its own health component now: use it here";
  ft::GameObject& o = object("Driver");
  o.setActive(false);
  auto& driver = o.addComponent<optimize_update>();
  driver.parentt1 = &root;
  driver.buttonG();
  EXPECT_EQ(driver.array.size(), 1u);
  driver.find_hided = true;
  driver.buttonG();
  // Two and not three: a second search replaces the list instead of adding to it. B is found only
  // now because its object is switched off.
  ASSERT_EQ(driver.array.size(), 2u);
  driver.secToStart = 1;
  o.setActive(true);
  // The wait is 60 frames. Nothing may be called by frame 55, and by frame 65 both have been
  // started and stepped.
  frames(55);
  EXPECT_EQ(a->starts + a->updates + b->starts + b->updates, 0);
  frames(10);
  EXPECT_EQ(a->starts, 1);
  EXPECT_EQ(b->starts, 1);
  EXPECT_GE(a->updates, 1);
  const int before = a->updates;
  frames(10);
  EXPECT_EQ(a->updates, before + 10);
  // B is stepped as often as A although its object is off, since the driver makes the calls
  // itself.
  EXPECT_EQ(b->updates, a->updates);
  EXPECT_EQ(a->starts, 1);
  // The 55 + 10 + 10 frames run so far, the wait included.
  EXPECT_GE(driver.flg, 75);
}

}  // namespace
}  // namespace game::test
