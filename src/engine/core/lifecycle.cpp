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

void WorldImpl::registerLists(Component& c) {
  for (int k = 0; k < 3; ++k) {
    if (!(c.type_->hooks & (1u << k)) || c.slot_[k] != -1) continue;
    if (w_.passDepth_ > 0) {
      c.slot_[k] = -2;
      pendingAdds[k].emplace_back(&c, c.id());
    } else {
      c.slot_[k] = int32_t(lists[k].size());
      lists[k].push_back(&c);
    }
  }
}

void WorldImpl::unregisterLists(Component& c) {
  for (int k = 0; k < 3; ++k) {
    if (c.slot_[k] >= 0) {
      lists[k][c.slot_[k]] = nullptr;
      listDirty[k] = true;
    }
    c.slot_[k] = -1;  // a pending add (-2) is dropped when it is merged
  }
}

void WorldImpl::dispatch(int k) {
  auto& list = lists[k];
  ++w_.passDepth_;
  const std::size_t n = list.size();
  switch (k) {
    case 0:
      for (std::size_t i = 0; i < n; ++i)
        if (Component* c = list[i]; c && c->started_) c->update();
      break;
    case 1:
      for (std::size_t i = 0; i < n; ++i)
        if (Component* c = list[i]; c && c->started_) c->fixedUpdate();
      break;
    default:
      for (std::size_t i = 0; i < n; ++i)
        if (Component* c = list[i]; c && c->started_) c->lateUpdate();
      break;
  }
  --w_.passDepth_;
  if (w_.passDepth_ > 0) return;
  // Merge additions made during the pass and close the gaps of removals.
  for (int j = 0; j < 3; ++j) {
    if (listDirty[j]) {
      auto& l = lists[j];
      std::size_t out = 0;
      for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i]) {
          l[i]->slot_[j] = int32_t(out);
          l[out++] = l[i];
        }
      l.resize(out);
      listDirty[j] = false;
    }
    for (auto& [c, id] : pendingAdds[j]) {
      if (!Object::alive(id) || c->slot_[j] != -2) continue;
      c->slot_[j] = int32_t(lists[j].size());
      lists[j].push_back(c);
    }
    pendingAdds[j].clear();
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
