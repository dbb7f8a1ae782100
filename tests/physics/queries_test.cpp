// Ray casts, sphere casts and overlaps: masks, the trigger option, and which collider is named.
#include <functional>

#include "physics_fixture.h"

namespace ft::test {
namespace {

class Queries : public PhysicsTest {
 protected:
  // Along +x from the origin: a trigger at x=2 (layer 4), a wall at x=5 (layer 3), a wall at x=8 (layer 0).
  Queries() {
    // The boxes are 1 thick along x, so a ray from the origin meets their near faces at 1.5, 4.5
    // and 7.5.
    BoxCollider& t = box("Trigger", {2, 0, 0}, {1, 4, 4}, 4);
    t.isTrigger = true;
    box("Wall3", {5, 0, 0}, {1, 4, 4}, 3);
    box("Wall0", {8, 0, 0}, {1, 4, 4}, 0);
  }
  // Turns a miss into the word "none", so hits and misses can share one expected column in the
  // tables.
  static std::string name(const std::optional<RaycastHit>& h) {
    return h ? h->collider->gameObject().name() : "none";
  }
};

TEST_F(Queries, RaysHonourMasksAndTheTriggerOption) {
  struct Case {
    uint32_t mask;
    QueryTriggers triggers;
    std::string first;
  };
  // A collider must pass both filters. With only layer 4 in the mask and triggers ignored, the
  // trigger passes the mask but is then dropped, and the walls fail the mask, so nothing is hit.
  for (const Case& c : {
           Case{kAllLayers, QueryTriggers::Collide, "Trigger"},
           Case{kAllLayers, QueryTriggers::Ignore, "Wall3"},
           Case{kAllLayers, QueryTriggers::UseGlobal, "Trigger"},
           Case{1u << 0, QueryTriggers::Collide, "Wall0"},
           Case{1u << 4, QueryTriggers::Ignore, "none"},
           Case{(1u << 3) | (1u << 0), QueryTriggers::Collide, "Wall3"},
           Case{0, QueryTriggers::Collide, "none"},
       }) {
    SCOPED_TRACE(c.mask);
    SCOPED_TRACE(int(c.triggers));
    EXPECT_EQ(name(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, c.mask, c.triggers)), c.first);
    EXPECT_EQ(name(Physics::sphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, 100, c.mask, c.triggers)), c.first);
  }
  // The global switch decides for UseGlobal.
  Physics::setQueriesHitTriggers(false);
  // The trigger option is left out here, so this also checks that the default follows the global
  // switch.
  EXPECT_EQ(name(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, kAllLayers)), "Wall3");
  // The switch is set through a static call rather than on this world, so it is put back as soon
  // as it has been checked.
  Physics::setQueriesHitTriggers(true);
  // Distance, point and normal of the hit; and the length limit.
  auto h = Physics::raycast({0, 0, 0}, {2, 0, 0}, 100, kAllLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(h);
  // The direction passed in has length 2, yet the distance is in world units: 5 - 0.5 = 4.5, not
  // the 2.25 that counting in direction lengths would give.
  EXPECT_NEAR(h->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(h->point.x, 4.5f, 1e-3f);
  EXPECT_NEAR(h->normal.x, -1.0f, 1e-3f);
  // A length of 4.4 ends just short of the face at 4.5.
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 4.4f, kAllLayers, QueryTriggers::Ignore));
  auto s = Physics::sphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, 100, kAllLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(s);
  // The distance is how far the sphere's centre travels until its surface touches: 4.5 - 0.5 =
  // 4.0.
  EXPECT_NEAR(s->distance, 4.0f, 0.05f);
  // Every hit, nearest first.
  auto all = Physics::raycastAll({0, 0, 0}, {1, 0, 0}, 100, kAllLayers, QueryTriggers::Collide);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->gameObject().name(), "Trigger");
  EXPECT_EQ(all[2].collider->gameObject().name(), "Wall0");
  // The default mask leaves out "Ignore Raycast".
  world.find("Wall3")->setLayer(2);
  EXPECT_EQ(name(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, kDefaultRaycastLayers, QueryTriggers::Ignore)),
            "Wall0");
}

TEST_F(Queries, OverlapSpheresHonourMasksAndTheTriggerOption) {
  auto names = [](std::vector<Collider*> cs) {
    std::vector<std::string> n;
    for (auto* c : cs) n.push_back(c->gameObject().name());
    // Sorted so that the test does not depend on the order in which the overlaps are returned.
    std::sort(n.begin(), n.end());
    return n;
  };
  using V = std::vector<std::string>;
  // The sphere spans x from 2.3 to 4.7. The trigger ends at 2.5 and the wall starts at 4.5, so it
  // reaches 0.2 into each.
  EXPECT_EQ(names(Physics::overlapSphere({3.5f, 0, 0}, 1.2f, kAllLayers, QueryTriggers::Collide)),
            (V{"Trigger", "Wall3"}));
  EXPECT_EQ(names(Physics::overlapSphere({3.5f, 0, 0}, 1.2f, kAllLayers, QueryTriggers::Ignore)),
            (V{"Wall3"}));
  EXPECT_EQ(names(Physics::overlapSphere({3.5f, 0, 0}, 1.2f, 1u << 4, QueryTriggers::Collide)),
            (V{"Trigger"}));
  // With radius 0.4 it spans 3.1 to 3.9 and fits in the gap between the two.
  EXPECT_EQ(names(Physics::overlapSphere({3.5f, 0, 0}, 0.4f, kAllLayers, QueryTriggers::Collide)), V{});
  EXPECT_TRUE(Physics::checkSphere({8, 0, 0}, 0.1f));
  // The sphere is inside Wall0, but that wall is on layer 0 and the mask holds only layer 3.
  EXPECT_FALSE(Physics::checkSphere({8, 0, 0}, 0.1f, 1u << 3));
}

TEST_F(Queries, HitsOnABodyNameTheChildColliderAndFollowTheBody) {
  // A body with a collider on itself and one on a child object of another layer.
  Rigidbody& cart = bodyBox("Cart", {0, 10, 0}, {1, 1, 1});
  cart.useGravity = false;
  GameObject& roof = world.createObject("Roof", &cart.transform());
  roof.transform().setLocalPosition({0, 1, 0});
  roof.setLayer(7);
  roof.addComponent<BoxCollider>().size = {1, 0.2f, 1};
  // This test never runs a frame, so every query has to find the objects as they were just set up.
  auto h = Physics::raycast({0, 20, 0}, {0, -1, 0});
  ASSERT_TRUE(h);
  EXPECT_EQ(h->collider->gameObject().name(), "Roof");
  // The roof has no body of its own; its collider belongs to the body on its parent.
  EXPECT_EQ(h->rigidbody(), &cart);
  // The roof's top is the cart's 10, plus the local offset 1, plus half its thickness 0.1.
  EXPECT_NEAR(h->point.y, 11.1f, 1e-3f);
  // The mask applies to the child's own layer.
  h = Physics::raycast({0, 20, 0}, {0, -1, 0}, 100, ~(1u << 7));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->collider->gameObject().name(), "Cart");
  // Moved through its Transform, the body is found where it is now.
  cart.transform().setPosition({30, 10, 0});
  EXPECT_TRUE(Physics::raycast({30, 20, 0}, {0, -1, 0}));
  // Reaching down to y = 5, this ray would strike the cart if it were still registered at its old
  // place.
  EXPECT_FALSE(Physics::raycast({0, 20, 0}, {0, -1, 0}, 15));
  // Bounds and nearest points of the child follow too.
  Bounds b = roof.getComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.center.x, 30, 1e-4f);
  // Extents are half sizes, so a thickness of 0.2 gives 0.1.
  EXPECT_NEAR(b.extents.y, 0.1f, 1e-4f);
  glm::vec3 p = roof.getComponent<BoxCollider>()->closestPoint({30, 20, 0});
  EXPECT_NEAR(p.y, 11.1f, 1e-4f);
}

TEST_F(Queries, AQuerySeesWhatMovedJustBeforeItWithNoStepBetween) {
  // A post 2 m along a rig's x, hit from the side; each case moves it one way and asks at once.
  struct Case {
    const char* how;
    std::function<void(GameObject& rig, GameObject& post, GameObject& other)> change;
    float x;  // where a ray along +x meets the post's near face afterwards (0: it is not on the ray)
  };
  // The post is a unit cube, so its near face is half a metre before its centre. Moved with the
  // rig: 24 + 2 - 0.5 = 25.5. Scaled by 3, offset and half size both grow: 30 + 6 - 1.5 = 34.5.
  // Turned by 180 degrees: 30 - 2 - 0.5 = 27.5. Under the new parent it keeps its local offset: 40
  // + 2 - 0.5 = 41.5.
  const Case cases[] = {
      {"the post itself",
       [](auto&, auto& post, auto&) {
         post.transform().setPosition({20, 0, 30});
       },
       19.5f},
      {"its parent",
       [](auto& rig, auto&, auto&) {
         rig.transform().setPosition({24, 0, 30});
       },
       25.5f},
      {"its parent's scale", [](auto& rig, auto&, auto&) { rig.transform().setLocalScale(glm::vec3(3)); },
       34.5f},
      {"its parent's turn",
       [](auto& rig, auto&, auto&) {
         rig.transform().setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
       },
       27.5f},
      {"a new parent",
       [](auto&, auto& post, auto& other) { post.transform().setParent(&other.transform(), false); }, 41.5f},
      {"its layer", [](auto&, auto& post, auto&) { post.setLayer(2); }, 0},
      {"switched off", [](auto&, auto& post, auto&) { post.setActive(false); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    GameObject& rig = object("Rig", {30, 0, 30});
    GameObject& other = object("Other", {40, 0, 30});
    GameObject& post = world.createObject("Post", &rig.transform());
    post.transform().setLocalPosition({2, 0, 0});
    post.addComponent<BoxCollider>();
    // The frame and the hit checked after it make sure that physics already knows the post at its
    // old place, so the change tests an update and not a first registration.
    world.frame(1.0 / 60.0);
    // The default mask is used on purpose: it leaves out layer 2, which is why the layer case
    // expects a miss. At z = 30 the ray also stays clear of the fixture's own walls.
    auto along = [&] { return Physics::raycast({10, 0, 30}, {1, 0, 0}, 50.0f); };
    ASSERT_TRUE(along());
    EXPECT_NEAR(along()->point.x, 31.5f, 1e-3f);
    c.change(rig, post, other);
    auto hit = along();  // no step in between
    if (c.x == 0) {
      EXPECT_FALSE(hit);
    } else {
      ASSERT_TRUE(hit);
      EXPECT_EQ(hit->collider->gameObject().name(), "Post");
      EXPECT_NEAR(hit->point.x, c.x, 1e-3f);
    }
    // The post may hang under either root by now, so both are destroyed, and a frame runs before
    // the next case builds at the same spots.
    world.destroy(rig);
    world.destroy(other);
    world.frame(1.0 / 60.0);
  }
}

TEST_F(Queries, BoundsFollowShapeRotationAndScale) {
  GameObject& o = object("Pipe", {1, 2, 3});
  auto& cap = o.addComponent<CapsuleCollider>();
  cap.radius = 0.5f;
  cap.height = 4.0f;
  cap.direction = 0;  // along x
  o.transform().setLocalScale({2, 1, 1});
  Bounds b = cap.bounds();
  // The height includes the round ends and scales with the long axis: 4 * 2 / 2 = 4. The radius
  // stays 0.5 because y and z are not scaled.
  EXPECT_NEAR(b.extents.x, 4.0f, 1e-4f);
  EXPECT_NEAR(b.extents.y, 0.5f, 1e-4f);
  o.transform().setEulerAngles({0, 90, 0});  // now along z
  b = cap.bounds();
  EXPECT_NEAR(b.extents.z, 4.0f, 1e-4f);
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-4f);
  // Along z the capsule now reaches from 3 - 4 = -1 to 3 + 4 = 7, so these two points lie just
  // inside and just outside its tip.
  EXPECT_TRUE(b.contains({1, 2, 6.9f}));
  EXPECT_FALSE(b.contains({1, 2, 7.1f}));
  // Asks this one collider instead of the world. At z = 5 the ray meets the straight part, which
  // ends at 6.5, so the top is 2 + 0.5.
  auto hit = cap.raycast({1, 10, 5}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 2.5f, 2e-3f);
}

TEST(LayerMaskField, ReadsNumbersAndLayerNames) {
  auto pack = Pack::empty();
  pack->settings.layers[9] = "car";
  World w(pack);
  LayerMask m;
  // Decoding a mask needs no object, component or asset, so these callbacks can stay empty.
  struct Ctx : DecodeContext {
    void deferObject(const std::string&, std::function<void(GameObject*)>) override {}
    void deferComponent(const std::string&, const ComponentType&, std::function<void(Component*)>) override {}
    const void* findAsset(std::string_view, std::string_view) override { return nullptr; }
  } ctx;
  const TypeDesc& d = typeOf<LayerMask>();
  // Inside an array a number is a layer index, so 13 sets bit 13. A bare number, as in the next
  // decode, is the whole mask, and -1 sets every bit.
  d.decode(&m, json::parse(R"(["Default", "car", 13])"), ctx);
  EXPECT_EQ(m.value, (1u << 0) | (1u << 9) | (1u << 13));
  d.decode(&m, json(-1), ctx);
  EXPECT_EQ(m.value, kAllLayers);
  try {
    d.decode(&m, json::parse(R"(["Default", "bus"])"), ctx);
    FAIL() << "an unknown layer was accepted";
  } catch (const DecodeError& e) {
    // The path in the message counts from zero, so [1] is the second entry.
    EXPECT_STREQ(e.what(), "[1]: unknown layer \"bus\"");
  }
  EXPECT_EQ(LayerMask::getMask({"car", "Water"}).value, (1u << 9) | (1u << 4));
}

}  // namespace
}  // namespace ft::test
