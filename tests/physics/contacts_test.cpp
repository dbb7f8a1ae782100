// Trigger and collision reports: once per crossing, both sides, layers, ignores, and changes
// made from inside a handler.
#include "physics_fixture.h"

namespace ft::test {

// Collision reports with the fixed step each came in: 'E'nter, 'S'tay, e'X'it.
class StayLog : public Component {
 public:
  struct Entry {
    char kind;
    uint64_t step;
    std::string other;
    Collision c;
  };
  std::vector<Entry> log;
  void onCollisionEnter(const Collision& c) override { add('E', c); }
  void onCollisionStay(const Collision& c) override { add('S', c); }
  void onCollisionExit(const Collision& c) override { add('X', c); }
  std::string kinds() const {
    std::string k;
    for (auto& e : log) k += e.kind;
    return k;
  }

 private:
  void add(char k, const Collision& c) {
    log.push_back({k, world().time().fixedStepCount, c.collider->gameObject().name(), c});
  }
};
FT_COMPONENT(StayLog) {}

namespace {

using Contacts = PhysicsTest;

TEST_F(Contacts, ABodyCrossingATriggerReportsEnterAndExitOnceEach) {
  enum Mover { Dynamic, Kinematic, Capsule };
  for (Mover kind : {Dynamic, Kinematic, Capsule}) {
    SCOPED_TRACE(int(kind));
    ContactLog::lines().clear();
    BoxCollider& zone = box("Zone", {0, 0, 0}, {2, 2, 2});
    zone.isTrigger = true;
    zone.gameObject().addComponent<ContactLog>();
    GameObject& mover = object("Mover", {-5, 0, 0});
    mover.addComponent<ContactLog>();
    CharacterController* cc = nullptr;
    if (kind == Capsule) {
      cc = &mover.addComponent<CharacterController>();
      cc->height = 1.0f;
      cc->radius = 0.3f;
    } else {
      mover.addComponent<SphereCollider>().radius = 0.3f;
      auto& rb = mover.addComponent<Rigidbody>();
      rb.useGravity = false;
      rb.isKinematic = kind == Kinematic;
      if (kind == Dynamic) rb.setVelocity({5, 0, 0});
    }
    for (int i = 0; i < 150; ++i) {  // 2.5 s at 5 m/s: through the zone and out the other side
      if (kind == Kinematic) mover.transform().translate({5.0f / 60.0f, 0, 0});
      if (kind == Capsule) cc->move({5.0f / 60.0f, 0, 0});
      world.frame(1.0 / 60.0);
    }
    EXPECT_GT(mover.transform().position().x, 4.0f);
    EXPECT_EQ(count("Zone:triggerEnter:Mover"), 1);
    EXPECT_EQ(count("Zone:triggerExit:Mover"), 1);
    EXPECT_EQ(count("Mover:triggerEnter:Zone"), 1);
    EXPECT_EQ(count("Mover:triggerExit:Zone"), 1);
    // About 2.6 m of the path lies inside at 0.1 m per step.
    EXPECT_GT(count("Zone:triggerStay:Mover"), 15);
    EXPECT_EQ(countPrefix("Zone:collision"), 0);
    world.destroy(zone.gameObject());
    world.destroy(mover);
    world.frame(1.0 / 60.0);
  }
}

TEST_F(Contacts, AFallingBoxCollidesOnceAndRestsOnTheGround) {
  ground().gameObject().addComponent<ContactLog>();
  Rigidbody& crate = bodyBox("Crate", {0, 3, 0});
  crate.gameObject().addComponent<ContactLog>();
  seconds(3);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(count("Crate:collisionEnter:Ground"), 1);
  EXPECT_EQ(count("Ground:collisionEnter:Crate"), 1);
  EXPECT_EQ(countPrefix("Crate:collisionExit"), 0);
  EXPECT_EQ(countPrefix("Crate:trigger"), 0);
  // What the crate learnt about the ground, and the ground about the crate.
  const Collision& onCrate = crate.getComponent<ContactLog>()->lastCollision;
  EXPECT_EQ(onCrate.rigidbody, nullptr);
  EXPECT_EQ(&onCrate.gameObject(), world.find("Ground"));
  ASSERT_FALSE(onCrate.contacts.empty());
  EXPECT_GT(onCrate.contacts[0].normal.y, 0.9f);  // from the ground up toward the crate
  EXPECT_GT(onCrate.impulse, 0.0f);
  EXPECT_GT(onCrate.relativeVelocity.y, 3.0f);  // the ground "rises" toward the falling crate
  const Collision& onGround = world.find("Ground")->getComponent<ContactLog>()->lastCollision;
  EXPECT_EQ(onGround.rigidbody, &crate);
  EXPECT_LT(onGround.contacts[0].normal.y, -0.9f);
  // Lifted off, it leaves the ground once.
  crate.transform().setPosition({0, 5, 0});
  seconds(0.1f);
  EXPECT_EQ(count("Crate:collisionExit:Ground"), 1);
}

TEST_F(Contacts, ACollisionStaysEveryStepFromTheStepAfterTheEnterToTheStepBeforeTheExit) {
  // On the body's own object, and on the object of a body whose collider sits on a child.
  for (bool onChild : {false, true}) {
    SCOPED_TRACE(onChild);
    ground();
    GameObject& crate = object("Crate", {0, 3, 0});
    GameObject* shape = &crate;
    if (onChild) {
      shape = &world.createObject("Shell", &crate.transform());
      shape->transform().setLocalPosition({0, 0, 0});
    }
    shape->addComponent<BoxCollider>();
    crate.addComponent<Rigidbody>();
    auto& log = crate.addComponent<StayLog>();
    seconds(3);
    const uint64_t before = world.time().fixedStepCount;
    crate.transform().setPosition({0, 6, 0});  // lifted off: it leaves the ground at the next step
    seconds(0.5f);
    const std::string k = log.kinds();
    ASSERT_GE(k.size(), 3u) << k;
    EXPECT_EQ(k.front(), 'E');
    EXPECT_EQ(k.back(), 'X');
    EXPECT_EQ(k.find_first_not_of('S', 1), k.size() - 1) << k;  // E S...S X, nothing between
    for (std::size_t i = 1; i < log.log.size(); ++i) {
      EXPECT_EQ(log.log[i].step, log.log[i - 1].step + 1) << "one report a step, at " << i;
      EXPECT_EQ(log.log[i].other, "Ground");
    }
    EXPECT_EQ(log.log.back().step, before + 1);
    // A stay carries that step's contacts: the ground pushes up on the crate at rest.
    const Collision& rest = log.log[log.log.size() - 2].c;
    ASSERT_FALSE(rest.contacts.empty());
    EXPECT_GT(rest.contacts[0].normal.y, 0.9f);
    EXPECT_GT(rest.impulse, 0.0f);
    EXPECT_EQ(&rest.gameObject(), world.find("Ground"));
    world.destroy(crate);
    world.destroy(*world.find("Ground"));
    world.frame(1.0 / 60.0);
  }
}

TEST_F(Contacts, ReportsNameTheTouchedColliderItsObjectAndItsBodysObject) {
  // A van whose sensor sits on a child object; the receiver tells the two apart.
  ground();
  Rigidbody& van = bodyBox("Van", {0, 0.5f, 0}, {2, 1, 4});
  GameObject& sensor = world.createObject("Sensor", &van.transform());
  sensor.transform().setLocalPosition({0, 0, 3});  // in front of the van's box
  auto& s = sensor.addComponent<SphereCollider>();
  s.radius = 0.5f;
  s.isTrigger = true;
  van.gameObject().addComponent<ContactLog>();
  GameObject& cone = object("Cone", {0, 0.5f, 3});
  auto& coneCol = cone.addComponent<BoxCollider>();
  coneCol.isTrigger = true;
  coneCol.size = glm::vec3(0.2f);
  seconds(0.2f);
  // The body's object hears about its child's trigger contact too.
  EXPECT_EQ(count("Van:triggerEnter:Cone"), 1);
  EXPECT_EQ(&s.bodyObject(), &van.gameObject());
  EXPECT_EQ(&s.gameObject(), &sensor);
  EXPECT_EQ(s.attachedRigidbody(), &van);
}

std::shared_ptr<Pack> packIgnoring() {
  auto p = Pack::empty();
  p->settings.layers[9] = "car";
  p->settings.layers[16] = "obstacle";
  p->settings.collides[9] &= ~(1u << 16);
  p->settings.collides[16] &= ~(1u << 9);
  return p;
}

class Layers : public PhysicsTest {
 protected:
  Layers() : PhysicsTest(packIgnoring()) {}
};

TEST_F(Layers, AnIgnoredLayerPairNeverTouches) {
  // From the pack's matrix: a car falls through an obstacle floor and through an obstacle trigger.
  ground(16).gameObject().addComponent<ContactLog>();
  BoxCollider& zone = box("Zone", {0, 2, 0}, {4, 1, 4}, 16);
  zone.isTrigger = true;
  Rigidbody& car = bodyBox("Car", {0, 4, 0}, glm::vec3(1), 9);
  car.gameObject().addComponent<ContactLog>();
  seconds(1.5f);
  EXPECT_LT(car.transform().position().y, -1.0f);
  EXPECT_TRUE(ContactLog::lines().empty());
  // Another layer lands on the same floor.
  Rigidbody& crate = bodyBox("Crate", {5, 2, 0});
  seconds(1.5f);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
}

TEST_F(Layers, IgnoresSetAtRunTimeTakeEffectAtOnceAndCanBeUndone) {
  ground(16);
  Rigidbody& car = bodyBox("Car", {0, 0.5f, 0}, glm::vec3(1), 0);
  car.gameObject().setLayer(9);
  Physics::ignoreLayerCollision(9, 16, false);  // the pack ignores them; flying mode lands first
  EXPECT_FALSE(Physics::getIgnoreLayerCollision(9, 16));
  seconds(1);
  EXPECT_NEAR(car.transform().position().y, 0.5f, 0.05f);
  // Resting on the floor, the pair becomes ignored: the car drops through.
  Physics::ignoreLayerCollision(9, 16, true);
  EXPECT_TRUE(Physics::getIgnoreLayerCollision(16, 9));
  seconds(1);
  EXPECT_LT(car.transform().position().y, -1.0f);
  // One pair of colliders ignored, the rest of the layer still collides.
  Physics::ignoreLayerCollision(9, 16, false);
  auto& floor = box("Floor", {20, 9.5f, 0}, {10, 1, 10});
  Rigidbody& a = bodyBox("A", {18, 12, 0});
  Rigidbody& b = bodyBox("B", {22, 12, 0});
  Physics::ignoreCollision(*a.getComponent<BoxCollider>(), floor);
  EXPECT_TRUE(Physics::getIgnoreCollision(floor, *a.getComponent<BoxCollider>()));
  seconds(1.5f);
  EXPECT_LT(a.transform().position().y, 5.0f);
  EXPECT_NEAR(b.transform().position().y, 10.5f, 0.05f);
}

TEST_F(Contacts, DeactivatingOrDestroyingInsideAHandlerIsSafe) {
  struct Case {
    std::string action;
    bool zoneStaysActive;
  };
  for (const Case& c :
       {Case{"deactivateSelf", false}, Case{"deactivateOther", true}, Case{"destroyOther", true}}) {
    SCOPED_TRACE(c.action);
    ContactLog::lines().clear();
    // Two zones touched in the same step by the same body: the second report must not reach a
    // body that the first one switched off.
    BoxCollider& zone = box("Zone", {0, 0, 0}, {2, 2, 2});
    zone.isTrigger = true;
    zone.gameObject().addComponent<ContactLog>().onEnter = c.action;
    BoxCollider& zone2 = box("Zone2", {0, 0, 0}, {2, 2, 2});
    zone2.isTrigger = true;
    zone2.gameObject().addComponent<ContactLog>();
    Rigidbody& ball = bodyBox("Ball", {0, 0, 0}, glm::vec3(0.5f));
    ball.useGravity = false;
    ball.gameObject().addComponent<ContactLog>();
    seconds(0.1f);
    EXPECT_EQ(count("Zone:triggerEnter:Ball"), 1);
    EXPECT_EQ(zone.gameObject().activeSelf(), c.zoneStaysActive);
    // Which side of a pair hears first is not specified; a side switched off hears nothing more.
    const auto before = ContactLog::lines();
    seconds(0.2f);
    if (c.action == "deactivateOther") {
      // The ball left the simulation: no further reports, no exits, and queries miss it.
      EXPECT_EQ(ContactLog::lines(), before);
      EXPECT_FALSE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, kAllLayers, QueryTriggers::Ignore));
    }
    if (c.action == "deactivateSelf") {
      EXPECT_LE(count("Ball:triggerEnter:Zone"), 1);
      EXPECT_EQ(count("Ball:triggerEnter:Zone2"), 1);
      EXPECT_EQ(count("Zone2:triggerEnter:Ball"), 1);
      EXPECT_EQ(countPrefix("Ball:triggerExit"), 0);
      EXPECT_EQ(countPrefix("Zone:triggerStay"), 0);
    }
    if (c.action == "destroyOther") {
      // Destroyed at the flush of the frame; later frames no longer see it and hear no exit.
      EXPECT_EQ(world.find("Ball"), nullptr);
      EXPECT_EQ(countPrefix("Zone:triggerExit"), 0);
      EXPECT_EQ(countPrefix("Zone2:triggerExit"), 0);
    }
    // Switched back on, a deactivated body joins again and touches again.
    if (c.action == "deactivateOther") {
      zone.getComponent<ContactLog>()->onEnter.clear();
      ball.gameObject().setActive(true);
      seconds(0.1f);
      EXPECT_EQ(count("Zone:triggerEnter:Ball"), 2);
    }
    world.destroy(zone.gameObject());
    world.destroy(zone2.gameObject());
    if (world.find("Ball")) world.destroy(*world.find("Ball"));
    world.frame(1.0 / 60.0);
  }
}

}  // namespace
}  // namespace ft::test
