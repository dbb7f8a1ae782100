// The broadphase of the physics world: Bullet's dynamic AABB tree, with colliders that never move on
// their own (static colliders, standing triggers) kept apart from one another. Bullet would test a
// new or moved static collider against every static one it overlaps only to drop the pair in the
// filter, so a pile of props at one spot cost the square of their number; here a static collider
// goes straight into the tree of resting things and is tested against moving things only. That
// tree takes a new static collider at its top (Bullet's insertion would chain boxes that sit at one
// spot into a list as long as the pile) and is rebuilt balanced before it is next used.
// Private to src/engine/physics.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace ft {

class PhysicsWorld;

class SceneBroadphase final : public btDbvtBroadphase {
 public:
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                 void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                 btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0),
               const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                btBroadphaseAabbCallback& callback) override;

  // The depth of the tree of resting things (for tests).
  int restingDepth();

 private:
  // Adds a leaf for `proxy` at the top of the resting tree.
  btDbvtNode* addOnTop(btDbvtProxy* proxy, const btDbvtVolume& volume);
  // Rebuilds the resting tree balanced once enough leaves were added on top.
  void rebalance();
  int onTop_ = 0;  // leaves added on top since the last rebuild

  // Pairs `proxy` with the moving things whose boxes overlap `volume`.
  void pairWithMoving(btDbvtProxy* proxy, const btDbvtVolume& volume);
};

}  // namespace ft
