// Bodies, colliders and the kits made from scene files, and the debug outlines.
#include "physics_fixture.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/vehicles.h"

namespace ft::test {
namespace {

using SceneFiles = PhysicsTest;

TEST_F(SceneFiles, ASceneBuildsBodiesCollidersAndACar) {
  // The road's top is at y = 0. The truck starts at z = 0 and the gate stands across its way at z
  // = 30, with a ContactLog to record what enters.
  world.loadSceneFromText(R"({"objects": [
    {"name": "Road", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
    {"name": "Truck", "position": [0, 2, 0], "components": [
      {"type": "BoxCollider", "size": [2.5, 2.4, 8]},
      {"type": "Rigidbody", "constraints": 0, "mass": 8000, "centerOfMass": [0, -0.8, 0], "angularDrag": 0.5},
      {"type": "CarController", "preset": "Truck", "engineTorque": 22000, "maxspeed": 110, "brakeTorque": 18000, "steerAngle": 33,
       "highSpeedSteerAngle": 7, "reverseSpeed": 18, "wheelRadius": 0.5, "suspensionRestLength": 0.35,
       "suspensionStiffness": 45, "frictionSlip": 2.1, "rollInfluence": 0.04}]},
    {"name": "Gate", "position": [0, 1, 30], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [6, 3, 1]}, {"type": "ContactLog"}]},
    {"name": "Ball", "position": [10, 3, 0], "components": [
      {"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "mass": 2, "bounciness": 0.1}]},
    {"name": "Walker", "position": [-10, 1.2, 0], "components": [
      {"type": "CharacterController", "radius": 0.4, "height": 1.8, "stepOffset": 0.35}]}
  ]})");
  auto* truck = world.find("Truck")->getComponent<CarController>();
  ASSERT_TRUE(truck);
  EXPECT_EQ(truck->preset, "Truck");
  EXPECT_FLOAT_EQ(truck->engineTorque, 22000.0f);
  EXPECT_FLOAT_EQ(truck->rigidbody()->mass, 8000.0f);
  auto* walker = world.find("Walker")->getComponent<CharacterController>();
  EXPECT_FLOAT_EQ(walker->stepOffset, 0.35f);
  // Full throttle with no steering; the truck has to reach the gate along +z within the six
  // seconds that follow.
  truck->setDriverInput(1, 0, 0);
  seconds(6);
  // The gate ends at 30.5, so the truck's centre is past it. At 8 long its tail may still be
  // inside, which is why only the enter is counted.
  EXPECT_GT(truck->transform().position().z, 31.0f);
  EXPECT_EQ(count("Gate:triggerEnter:Truck"), 1);
  // At rest the ball's centre is one radius above the road.
  EXPECT_NEAR(world.find("Ball")->transform().position().y, 0.5f, 0.05f);
  // The debug view outlines each collider, triggers in their own colour, into the frame's lines.
  auto segments = Physics::debugSegments();
  int green = 0;
  // An exact comparison, so changing the trigger colour in the debug view means changing it here
  // too.
  for (auto& s : segments) green += s.color == glm::vec4(0.2f, 1.0f, 0.3f, 1.0f);
  EXPECT_EQ(green, 12);  // the gate's twelve edges
  // Road, truck and gate give twelve edges each; the ball and the walker must add more.
  EXPECT_GT(segments.size(), 12u + 12u + 12u);
  Physics::setDebugDraw(true);
  world.frame(1.0 / 60.0);
  EXPECT_EQ(DrawList::of(world).lines().size(), Physics::debugSegments().size());
  // The switch is set by a static call, so it is turned off again for whatever runs next.
  Physics::setDebugDraw(false);
}

TEST_F(SceneFiles, BadMeshesAreRefusedWithAnErrorAndSkipped) {
  GameObject& o = object("Rock", {});
  auto& m = o.addComponent<MeshCollider>();
  m.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
  // Cleared after setMesh, so the message expected below has to come from the query that first
  // needs the shape.
  ft::log::clearCapture();
  // The ray passes inside the triangle, since 0.2 + 0.2 is less than 1, so only the refusal of the
  // mesh explains the miss.
  EXPECT_FALSE(Physics::raycast({0.2f, 5, 0.2f}, {0, -1, 0}));
  EXPECT_TRUE(ft::log::capturedContains("/Rock@MeshCollider: triangle index 7 is outside the 3 vertices"));
  // Said once, not at every step.
  seconds(0.5f);
  int said = 0;
  for (auto& l : ft::log::captured()) said += l.text.find("triangle index 7") != std::string::npos;
  // The one line logged by the ray cast; the thirty frames since then added none.
  EXPECT_EQ(said, 1);
  // Mended, it is a floor.
  m.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
  // No frame runs after the new mesh is set, so the query itself must pick it up. The vertex order
  // gives a normal pointing down, yet the ray from above has to hit.
  auto hit = Physics::raycast({0.2f, 5, 0.2f}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f);
  EXPECT_EQ(hit->collider, &m);
}

}  // namespace
}  // namespace ft::test
