#include "engine/physics/broadphase.h"

#include <new>
#include <utility>

#include "engine/physics/physics_world.h"

namespace ft {
namespace {

// A static collider of ours: its pairs with other static colliders are never wanted
// (PhysicsWorld::broadphaseAllowed), and it is asleep, so its pairs with resting bodies are found
// when they wake and move (Bullet then tests them against both trees). Triggers stay awake and
// take Bullet's own path.
bool resting(void* userPtr) {
  auto* object = static_cast<btCollisionObject*>(userPtr);
  const Proxy* p = object ? proxyOf(object) : nullptr;
  return p && p->kind == Proxy::Static;
}

struct PairCollector final : btDbvt::ICollide {
  btDbvtBroadphase* broadphase;
  btDbvtProxy* proxy;
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<btDbvtProxy*>(leaf->data);
    if (other == proxy) return;
    btDbvtProxy* a = proxy;
    btDbvtProxy* b = other;
    if (a->m_uniqueId > b->m_uniqueId) std::swap(a, b);
    broadphase->m_paircache->addOverlappingPair(a, b);
    ++broadphase->m_newpairs;
  }
};

// Below this many leaves a rebuild joins the closest pairs (quadratic in it), above it splits.
constexpr int kBottomUpLeaves = 8;

}  // namespace

void SceneBroadphase::pairWithMoving(btDbvtProxy* proxy, const btDbvtVolume& volume) {
  PairCollector collector;
  collector.broadphase = this;
  collector.proxy = proxy;
  // The first tree holds what moved lately (bodies, characters, triggers); the second static
  // colliders and bodies that have been still for a while.
  m_sets[0].collideTV(m_sets[0].m_root, volume, collector);
}

btBroadphaseProxy* SceneBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                int shapeType, void* userPtr, int collisionFilterGroup,
                                                int collisionFilterMask, btDispatcher* dispatcher) {
  if (!resting(userPtr))
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                         collisionFilterMask, dispatcher);
  auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
      btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  const btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  proxy->stage = STAGECOUNT;  // resting: in the second tree, as Bullet moves idle proxies there
  proxy->m_uniqueId = ++m_gid;
  proxy->leaf = addOnTop(proxy, volume);
  proxy->links[0] = nullptr;
  proxy->links[1] = m_stageRoots[STAGECOUNT];
  if (m_stageRoots[STAGECOUNT]) m_stageRoots[STAGECOUNT]->links[0] = proxy;
  m_stageRoots[STAGECOUNT] = proxy;
  pairWithMoving(proxy, volume);
  return proxy;
}

btDbvtNode* SceneBroadphase::addOnTop(btDbvtProxy* proxy, const btDbvtVolume& volume) {
  btDbvt& tree = m_sets[1];
  // Nodes as btDbvt makes them (it frees them, and keeps one spare).
  auto node = [&tree](const btDbvtVolume& v, void* data) {
    btDbvtNode* n = tree.m_free;
    if (n)
      tree.m_free = nullptr;
    else
      n = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
    n->parent = nullptr;
    n->volume = v;
    n->data = data;
    n->childs[1] = nullptr;
    return n;
  };
  btDbvtNode* leaf = node(volume, proxy);
  if (!tree.m_root) {
    tree.m_root = leaf;
  } else {
    btDbvtNode* top = node(volume, nullptr);
    Merge(tree.m_root->volume, volume, top->volume);
    top->childs[0] = tree.m_root;
    top->childs[1] = leaf;
    tree.m_root->parent = top;
    leaf->parent = top;
    tree.m_root = top;
    ++onTop_;
  }
  ++tree.m_leaves;
  return leaf;
}

void SceneBroadphase::rebalance() {
  // A few leaves on top cost a few more steps per test; a rebuild costs n log n.
  if (onTop_ == 0 || onTop_ < 16 + m_sets[1].m_leaves / 64) return;
  m_sets[1].optimizeTopDown(kBottomUpLeaves);
  onTop_ = 0;
}

int SceneBroadphase::restingDepth() {
  rebalance();
  return m_sets[1].m_root ? btDbvt::maxdepth(m_sets[1].m_root) : 0;
}

void SceneBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  rebalance();
  // Bullet tidies the resting tree a little every step after something came to rest there, by
  // taking leaves out and putting them back: boxes at one spot then pile up into a list again.
  // The tree is rebuilt balanced above instead.
  m_fixedleft = 0;
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  m_fixedleft = 0;
}

void SceneBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                              btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                              const btVector3& aabbMax) {
  rebalance();
  btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
}

void SceneBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback) {
  rebalance();
  btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
}

void SceneBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  if (proxy->stage != STAGECOUNT || !resting(proxy->m_clientObject))
    return btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
  // A static collider placed anew stays among the resting ones and meets only moving things; the
  // pairs it leaves are dropped at the next collide().
  btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  m_sets[1].update(proxy->leaf, volume);
  pairWithMoving(proxy, volume);
  m_needcleanup = true;
}

}  // namespace ft
