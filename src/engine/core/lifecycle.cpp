// Waking, enabling, starting, disabling and destroying components; the per-frame lists.
#include <algorithm>

#include "engine/core/world_impl.h"
#include "platform/log.h"

namespace ft {

WorldImpl::~WorldImpl() {
  for (auto& e : seqs)
    if (!e->dead && e->root) e->root.destroy();
}

// ---- activation --------------------------------------------------------------------------------

void WorldImpl::activateComponent(Component& c) {
  if (c.destroyQueued_) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.awake();
  }
  // awake() may have switched things off again.
  if (!c.enabled_ || c.enabledCalled_ || c.destroyQueued_ || !c.object_->activeInHierarchy()) return;
  c.enabledCalled_ = true;
  registerLists(c);
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue.emplace_back(&c, c.id());
  }
  c.onEnable();
}

void WorldImpl::deactivateComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  unregisterLists(c);
  c.onDisable();
}

void WorldImpl::activateTree(GameObject& root) {
  // A snapshot in scene order, so hooks that add or move objects do not upset the walk.
  std::vector<Ref<Component>> order;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    if (!o.activeSelf_ || o.destroyQueued_) return;
    for (auto& c : o.components_) order.emplace_back(c.get());
    for (auto& ch : o.children_) collect(*ch);
  };
  collect(root);
  for (auto& r : order) {
    Component* c = r.get();
    if (c && c->object_->activeInHierarchy()) activateComponent(*c);
  }
}

void WorldImpl::deactivateTree(GameObject& root) {
  std::vector<Ref<Component>> order;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    for (auto& c : o.components_) order.emplace_back(c.get());
    for (auto& ch : o.children_)
      if (ch->activeSelf_) collect(*ch);
  };
  collect(root);
  for (auto& r : order) {
    Component* c = r.get();
    if (!c) continue;
    // Sequences end with their object's activity; delayed calls do not.
    stopOwnedBy(*c);
    deactivateComponent(*c);
  }
}

void WorldImpl::runStarts() {
  while (!startQueue.empty()) {
    auto batch = std::move(startQueue);
    startQueue.clear();
    for (auto& [c, id] : batch) {
      if (!Object::alive(id)) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->enabledCalled_ || c->destroyQueued_) continue;
      c->started_ = true;
      c->start();
    }
  }
}

// ---- per-frame lists ----------------------------------------------------------------------------

static_assert(hookBit(HookList::Update) == HookUpdate && hookBit(HookList::FixedUpdate) == HookFixedUpdate &&
              hookBit(HookList::LateUpdate) == HookLateUpdate);

namespace {

// The walk of one component at a time, for a type that has no run of its own.
template <HookList L>
void runVirtual(Component* const* items, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = items[i];
    if (!c || !c->started()) continue;
    if constexpr (L == HookList::Update)
      c->update();
    else if constexpr (L == HookList::FixedUpdate)
      c->fixedUpdate();
    else
      c->lateUpdate();
  }
}

HookRun runOf(const Component& c, HookList l) {
  if (HookRun r = c.type().hookRuns[int(l)]) return r;
  switch (l) {
    case HookList::Update:
      return &runVirtual<HookList::Update>;
    case HookList::FixedUpdate:
      return &runVirtual<HookList::FixedUpdate>;
    default:
      return &runVirtual<HookList::LateUpdate>;
  }
}

}  // namespace

namespace {
// Extends the last run by the item at `at`, or starts a run there.
void extendRuns(std::vector<WorldImpl::Run>& runs, uint32_t at, HookRun run) {
  if (!runs.empty() && runs.back().run == run)
    runs.back().end = at + 1;
  else
    runs.push_back({at, at + 1, run});
}
}  // namespace

void WorldImpl::append(HookList l, Component& c) {
  HookPass& p = passes[int(l)];
  const auto at = uint32_t(p.items.size());
  c.slot_[int(l)] = int32_t(at);
  p.items.push_back(&c);
  extendRuns(p.runs, at, runOf(c, l));
}

void WorldImpl::registerLists(Component& c) {
  for (HookList l : kHookLists) {
    const int k = int(l);
    if (!(c.type_->hooks & hookBit(l)) || c.slot_[k] != -1) continue;
    if (w_.passDepth_ > 0) {
      c.slot_[k] = -2;
      passes[k].joining.emplace_back(&c, c.id());
    } else {
      append(l, c);
    }
  }
}

void WorldImpl::unregisterLists(Component& c) {
  for (HookList l : kHookLists) {
    const int k = int(l);
    if (c.slot_[k] >= 0) {
      passes[k].items[c.slot_[k]] = nullptr;
      passes[k].gaps = true;
    }
    c.slot_[k] = -1;  // a pending join (-2) is dropped when the joiners are let in
  }
}

void WorldImpl::dispatch(HookList l) {
  HookPass& p = passes[int(l)];
  ++w_.passDepth_;
  // Nothing is added to `items` or `runs` during the pass (joiners wait), so both stay put; a
  // component removed during the pass turns null in place and is skipped by its run.
  Component* const* items = p.items.data();
  for (const Run& r : p.runs) r.run(items + r.begin, r.end - r.begin);
  --w_.passDepth_;
  if (w_.passDepth_ == 0) settleLists();
}

void WorldImpl::settleLists() {
  for (HookList l : kHookLists) {
    HookPass& p = passes[int(l)];
    if (p.gaps) {
      p.runs.clear();
      uint32_t out = 0;
      for (Component* c : p.items)
        if (c) {
          c->slot_[int(l)] = int32_t(out);
          p.items[out] = c;
          extendRuns(p.runs, out++, runOf(*c, l));
        }
      p.items.resize(out);
      p.gaps = false;
    }
    for (auto& [c, id] : p.joining)
      if (Object::alive(id) && c->slot_[int(l)] == -2) append(l, *c);
    p.joining.clear();
  }
}

// ---- ownership of objects -------------------------------------------------------------------------

std::unique_ptr<GameObject> WorldImpl::detach(GameObject& o) {
  auto& list = o.parent_ ? o.parent_->children_ : o.scene_->roots;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &o) {
      auto owned = std::move(*it);
      list.erase(it);
      o.parent_ = nullptr;
      o.transform_->changed();
      return owned;
    }
  throw std::logic_error("object not found in its parent: " + o.path());
}

void WorldImpl::attach(std::unique_ptr<GameObject> o, GameObject* parent, Scene* scene, int index) {
  GameObject& ref = *o;
  ref.parent_ = parent;
  ref.transform_->changed();  // the world pose now comes from the new parent
  std::function<void(GameObject&)> setScene = [&](GameObject& x) {
    x.scene_ = scene;
    for (auto& c : x.children_) setScene(*c);
  };
  setScene(ref);
  auto& list = parent ? parent->children_ : scene->roots;
  if (index < 0 || index > int(list.size()))
    list.push_back(std::move(o));
  else
    list.insert(list.begin() + index, std::move(o));
}

// ---- destruction ------------------------------------------------------------------------------------

void WorldImpl::queueDestroy(GameObject& o) {
  if (o.destroyQueued_) return;
  o.destroyQueued_ = true;
  destroyQueue.emplace_back(&o);
}

void WorldImpl::queueDestroy(Component& c) {
  if (&c == c.object_->transform_) {
    log::error("a transform cannot be removed from its object: {}", c.object_->path());
    return;
  }
  if (c.destroyQueued_) return;
  componentDestroyQueue.emplace_back(&c);
}

void WorldImpl::flushDestroys() {
  // Destroying may ask for more destruction (onDestroy hooks): go on until nothing new appears.
  while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
    auto comps = std::move(componentDestroyQueue);
    componentDestroyQueue.clear();
    for (auto& r : comps)
      if (Component* c = r.get()) destroyComponentNow(*c);
    auto objs = std::move(destroyQueue);
    destroyQueue.clear();
    for (auto& r : objs)
      if (GameObject* o = r.get()) destroyNow(*o);
  }
}

void WorldImpl::destroyComponentNow(Component& c) {
  c.destroyQueued_ = true;
  stopOwnedBy(c);
  dropInvokes(c);
  deactivateComponent(c);
  if (c.awoken_) c.onDestroy();
  auto& comps = c.object_->components_;
  for (auto it = comps.begin(); it != comps.end(); ++it)
    if (it->get() == &c) {
      comps.erase(it);
      break;
    }
}

void WorldImpl::destroyNow(GameObject& o) {
  Ref<GameObject> self(&o);
  o.destroyQueued_ = true;
  {
    // onDisable for whatever is enabled, then onDestroy for whatever woke, children after parents.
    std::vector<Ref<Component>> all;
    std::function<void(GameObject&)> collect = [&](GameObject& x) {
      x.destroyQueued_ = true;
      for (auto& c : x.components_) all.emplace_back(c.get());
      for (auto& ch : x.children_) collect(*ch);
    };
    collect(o);
    for (auto& r : all)
      if (Component* c = r.get()) {
        c->destroyQueued_ = true;
        stopOwnedBy(*c);
        dropInvokes(*c);
        deactivateComponent(*c);
      }
    for (auto& r : all)
      if (Component* c = r.get(); c && c->awoken_ && c != c->object_->transform_) c->onDestroy();
  }
  if (!self) return;
  auto owned = detach(o);
  owned.reset();
}

}  // namespace ft
