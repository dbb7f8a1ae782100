// The world pose cache: every change up the parent chain reaches the cached pose of the objects
// below it, and the observer hears of each change once until it reads the pose again.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/pack.h"
#include "platform/world.h"

namespace ft::test {
namespace {

// The world matrix made afresh from the local values up the chain.
glm::mat4 fromLocals(const Transform& t) {
  // Applied to a point from right to left: scale, then turn, then move.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::toMat4(t.localRotation()) *
                glm::scale(glm::mat4(1.0f), t.localScale());
  // The parent's matrix goes on the left, as it acts on the result of the child's; a transform
  // without a parent ends the recursion.
  return t.parent() ? fromLocals(*t.parent()) * m : m;
}

void expectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-4f)
      << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

TEST(TransformCache, EveryChangeUpTheChainReachesThePosesBelow) {
  World w(Pack::empty());
  Transform& a = w.createObject("A").transform();
  Transform& b = w.createObject("B", &a).transform();
  Transform& c = w.createObject("C", &b).transform();
  Transform& d = w.createObject("D").transform();
  a.setPosition({1, 2, 3});
  b.setLocalPosition({0, 1, 0});
  b.setLocalEulerAngles({0, 30, 0});
  c.setLocalPosition({2, 0, 0});
  d.setPosition({-5, 0, 5});
  d.setLocalScale({1, 2, 1});
  // The changes run in this order and each starts from the state the one before left, so adding or
  // moving one alters the poses of those after it.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"root moved",
       [&] {
         a.setPosition({4, 0, -1});
       }},
      {"root turned", [&] { a.setRotation(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 1, 0)))); }},
      {"middle scaled",
       [&] {
         b.setLocalScale({2, 0.5f, 1});
       }},
      {"middle turned by Euler angles",
       [&] {
         b.setLocalEulerAngles({10, 20, 30});
       }},
      {"root turned in place",
       [&] {
         a.rotate({0, 45, 0});
       }},
      {"leaf moved in world space",
       [&] {
         c.setPosition({7, 7, 7});
       }},
      {"middle moved under another parent", [&] { b.setParent(&d, true); }},
      {"middle moved to the root, local kept", [&] { b.setParent(nullptr, false); }},
      {"middle back under the scaled parent", [&] { b.setParent(&d, false); }},
      {"new parent moved",
       [&] {
         d.translate({1, 0, 0}, true);
       }},
  };
  for (auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    glm::vec3 before = c.position();  // read, so that the cache is clean before the change
    (void)before;
    change();
    glm::mat4 m = fromLocals(c);
    expectNear(c.position(), glm::vec3(m[3]));
    expectNear(c.transformPoint({1, 0, 0}), glm::vec3(m * glm::vec4(1, 0, 0, 1)));
    // The world point of local (0, 0, 1) must come back as (0, 0, 1).
    expectNear(c.inverseTransformPoint(glm::vec3(m * glm::vec4(0, 0, 1, 1))), {0, 0, 1});
    glm::quat turn = c.localRotation();
    glm::vec3 scale = c.localScale();
    // Turns multiply with the ancestor on the left; scales multiply per axis without regard to
    // turns. lossyScale is held to that plain product, which can differ from the scale in matrix m
    // when a turned child is under an uneven scale.
    for (const Transform* p = c.parent(); p; p = p->parent()) {
      turn = p->localRotation() * turn;
      scale *= p->localScale();
    }
    expectNear(c.forward(), turn * glm::vec3(0, 0, 1));
    expectNear(c.lossyScale(), scale);
  }
}

// Keeps a pointer for each notice, so heard shows both how many came and for which transform.
struct Counter final : TransformObserver {
  std::vector<Transform*> heard;
  void transformChanged(Transform& t) override { heard.push_back(&t); }
};

TEST(TransformCache, TheObserverHearsOnceUntilItReadsAndHearsOfAncestors) {
  World w(Pack::empty());
  Transform& parent = w.createObject("Parent").transform();
  Transform& child = w.createObject("Child", &parent).transform();
  Counter counter;
  child.setObserver(&counter);
  (void)child.position();
  parent.setPosition({1, 0, 0});
  parent.setPosition({2, 0, 0});  // still unread: no second notice
  EXPECT_EQ(counter.heard, std::vector<Transform*>{&child});
  // The second move gave no notice, yet the pose read here includes it; reading also allows the
  // next notice.
  EXPECT_EQ(child.position(), glm::vec3(2, 0, 0));
  child.setLocalPosition({0, 1, 0});
  EXPECT_EQ(counter.heard.size(), 2u);
  (void)child.rotation();
  child.gameObject().setLayer(5);  // a layer change is news too
  EXPECT_EQ(counter.heard.size(), 3u);
  (void)child.position();
  // By default the world pose is kept, so the child stays at (2, 0, 0) + (0, 1, 0) = (2, 1, 0).
  child.setParent(nullptr);
  EXPECT_EQ(counter.heard.size(), 4u);
  EXPECT_EQ(child.position(), glm::vec3(2, 1, 0));
  // counter is declared after w and so is destroyed first; the transform must not keep a pointer
  // to it.
  child.setObserver(nullptr);
}

}  // namespace
}  // namespace ft::test
