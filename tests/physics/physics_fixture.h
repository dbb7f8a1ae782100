// A world with physics and helpers to build bodies, colliders and walls in code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pack.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace ft::test {

// Writes every contact report it gets as "<own object>:<hook>:<other collider's object>".
class ContactLog : public Component {
 public:
  // One list for the whole process, shared by the logs of all objects and worlds. The PhysicsTest
  // constructor empties it, so a test counts only its own lines.
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  // What to do in the handler: "" nothing, "deactivateSelf", "deactivateOther", "destroyOther".
  std::string onEnter;
  // Written by onCollisionEnter alone; an exit leaves the last entered contact in place.
  Collision lastCollision;

  // The line is logged before act runs, so both names are read before the reaction can switch off
  // or destroy an object. onCollisionEnter keeps the same order.
  void onTriggerEnter(Collider& c) override { note("triggerEnter", c), act(c); }
  void onTriggerStay(Collider& c) override { note("triggerStay", c); }
  void onTriggerExit(Collider& c) override { note("triggerExit", c); }
  void onCollisionEnter(const Collision& c) override {
    lastCollision = c;
    note("collisionEnter", *c.collider), act(*c.collider);
  }
  void onCollisionExit(const Collision& c) override { note("collisionExit", *c.collider); }

 private:
  void note(const char* what, Collider& c) {
    lines().push_back(gameObject().name() + ":" + what + ":" + c.gameObject().name());
  }
  // An unknown word in onEnter does nothing, just like the empty one.
  void act(Collider& c) {
    if (onEnter == "deactivateSelf") gameObject().setActive(false);
    if (onEnter == "deactivateOther") c.gameObject().setActive(false);
    if (onEnter == "destroyOther") world().destroy(c.gameObject());
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  // The world is built from the member pack, not from p, which has been moved from by then. This
  // needs pack to be declared before world.
  explicit PhysicsTest(std::shared_ptr<Pack> p = Pack::empty()) : pack(std::move(p)), world(pack) {
    ContactLog::lines().clear();
    installPhysics(world);
  }

  GameObject& object(const std::string& name, glm::vec3 pos, int layer = 0) {
    GameObject& o = world.createObject(name);
    o.transform().setPosition(pos);
    o.setLayer(layer);
    return o;
  }
  BoxCollider& box(const std::string& name, glm::vec3 pos, glm::vec3 size, int layer = 0) {
    auto& b = object(name, pos, layer).addComponent<BoxCollider>();
    b.size = size;
    return b;
  }
  // A dynamic (or kinematic) box body.
  Rigidbody& bodyBox(const std::string& name, glm::vec3 pos, glm::vec3 size = glm::vec3(1), int layer = 0) {
    GameObject& o = box(name, pos, size, layer).gameObject();
    return o.addComponent<Rigidbody>();
  }
  // Centred at -0.5 and 1 thick, so its top face lies at y = 0.
  BoxCollider& ground(int layer = 0) { return box("Ground", {0, -0.5f, 0}, {200, 1, 200}, layer); }
  // Rounds to whole frames of 1/60 s: 0.1 gives int(6.5) = 6 frames. Anything under half a frame
  // runs none.
  void seconds(float s) {
    int frames = int(s * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) world.frame(1.0 / 60.0);
  }
  static int count(const std::string& line) {
    int n = 0;
    for (auto& l : ContactLog::lines()) n += l == line;
    return n;
  }
  // Searching backwards from position 0 can match only at the very start of a line, so a prefix
  // found further in does not count.
  static int countPrefix(const std::string& prefix) {
    int n = 0;
    for (auto& l : ContactLog::lines()) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  std::shared_ptr<Pack> pack;
  World world;
};

}  // namespace ft::test
