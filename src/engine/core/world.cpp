// The world: lifecycle, per-frame lists, the frame loop, the flush, scenes and look-ups.
#include "platform/world.h"

#include <algorithm>

#include "engine/core/scene_build.h"
#include "engine/core/world_impl.h"
#include "engine/device/RecordingDevice.h"
#include "engine/store/MemoryStore.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/store.h"

namespace ft {

namespace {
// The world that the free functions and the Time accessors act on. frame() and replaceScene()
// switch it to their own world and put the former one back.
World* g_current = nullptr;
}

// ---- construction --------------------------------------------------------------------------------

World::World(std::shared_ptr<const Pack> pack)
    : impl_(std::make_unique<WorldImpl>(*this)),
      pack_(pack ? std::move(pack) : Pack::empty()),
      active_(std::make_unique<Scene>()),
      persistent_(std::make_unique<Scene>()),
      previous_(g_current) {
  active_->name = "";
  persistent_->name = "DontDestroyOnLoad";
  g_current = this;
  provide<AnalyticsSdk>(std::make_shared<RecordingAnalytics>());
}

World::~World() {
  World* saved = g_current;
  // onDisable and onDestroy hooks may call World::current(), so it has to name this world during
  // the teardown, whichever was current before.
  g_current = this;
  // Tear down without hooks beyond onDisable/onDestroy, persistent objects last.
  for (Scene* s : {active_.get(), persistent_.get()}) {
    while (!s->roots.empty()) impl_->destroyNow(*s->roots.back());
  }
  impl_.reset();
  // If this world was the current one, the world it displaced at construction takes over;
  // otherwise the current world is left as it was.
  g_current = (saved == this) ? previous_ : saved;
}

// Throws when no world exists; code that may run without one uses currentOrNull().
World& World::current() {
  if (!g_current) throw std::logic_error("no world is running");
  return *g_current;
}
World* World::currentOrNull() {
  return g_current;
}

const ProjectSettings& World::settings() const {
  return pack_->settings;
}

// With no store provided, the first use installs a MemoryStore and later calls return that same
// one. The const_cast allows this lazy step in a const getter.
Store& World::store() const {
  if (auto* s = service<Store>()) return *s;
  const_cast<World*>(this)->provide<Store>(std::make_shared<MemoryStore>());
  return *service<Store>();
}

// Same lazy fallback as store(), here with a RecordingDevice.
Device& World::device() const {
  if (auto* d = service<Device>()) return *d;
  const_cast<World*>(this)->provide<Device>(std::make_shared<RecordingDevice>());
  return *service<Device>();
}

void World::addSystem(std::shared_ptr<System> s) {
  // frame() iterates over systems_, so a system added meanwhile waits in systemsToAdd_ until the
  // frame is over.
  if (inFrame_) {
    systemsToAdd_.push_back(std::move(s));
    return;
  }
  systems_.push_back(std::move(s));
  // The stable sort keeps systems of equal order() in the order they were added.
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](auto& a, auto& b) { return a->order() < b->order(); });
}

// ---- objects ----------------------------------------------------------------------------------

GameObject& World::createObject(std::string name, Transform* parent) {
  auto o = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& ref = *o;
  GameObject* p = parent ? &parent->gameObject() : nullptr;
  // A child joins its parent's scene, which may be the persistent one; without a parent the object
  // becomes a root of the active scene.
  impl_->attach(std::move(o), p, p ? p->scene_ : active_.get());
  return ref;
}

// Only queued here: the queue is worked off by flushDestroys in the Flush phase of frame().
void World::destroy(GameObject& o) {
  impl_->queueDestroy(o);
}
void World::destroy(Component& c) {
  impl_->queueDestroy(c);
}
void World::destroy(GameObject& o, float delaySeconds) {
  if (delaySeconds <= 0) return destroy(o);
  // Due in scaled game time: 3 seconds asked for at time 10 fall due at 13, and a time scale of 0
  // holds them back. The Ref lets frame() drop the entry if the object is gone by then.
  impl_->delayedDestroys.push_back({Ref<GameObject>(&o), time_.time + delaySeconds});
}

namespace {
// Builds detached trees with hooks held back, then attaches and wakes them.
GameObject& placeNew(World& w, WorldImpl& wi, std::unique_ptr<GameObject> tree, Transform* parent,
                     Scene* activeScene) {
  // Attaching comes before waking, because activeInHierarchy() depends on the parent and hooks
  // should find the tree in its place. Under an inactive parent the new tree is not activated.
  GameObject& ref = *tree;
  GameObject* p = parent ? &parent->gameObject() : nullptr;
  wi.attach(std::move(tree), p, p ? WorldImpl::sceneOf(*p) : activeScene);
  if (ref.activeInHierarchy()) wi.activateTree(ref);
  (void)w;
  return ref;
}
// Restores the earlier value instead of false, so nested loads keep the flag set, and does so when
// a build throws as well.
struct LoadingGuard {
  WorldImpl& wi;
  bool saved;
  explicit LoadingGuard(WorldImpl& w) : wi(w), saved(w.loading) { wi.loading = true; }
  ~LoadingGuard() { wi.loading = saved; }
};
}  // namespace

// The guard's block ends before placeNew, so loading has its former value again when the hooks
// run. If the copy throws, nothing has been attached yet.
GameObject& World::instantiate(const GameObject& original, Transform* parent) {
  std::unique_ptr<GameObject> tree;
  {
    LoadingGuard g(*impl_);
    tree = cloneTree(*this, original);
  }
  return placeNew(*this, *impl_, std::move(tree), parent, active_.get());
}

GameObject& World::instantiate(const Prefab& prefab, Transform* parent) {
  std::unique_ptr<GameObject> tree;
  {
    LoadingGuard g(*impl_);
    tree = buildPrefab(*this, prefab);
  }
  return placeNew(*this, *impl_, std::move(tree), parent, active_.get());
}

GameObject& World::instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation,
                               Transform* parent) {
  std::unique_ptr<GameObject> tree;
  {
    LoadingGuard g(*impl_);
    tree = buildPrefab(*this, prefab);
  }
  // Does the steps of placeNew by hand, because position and rotation must be set between
  // attaching and waking: the parent is then known, and the first hooks already see the final
  // placement.
  GameObject& ref = *tree;
  GameObject* p = parent ? &parent->gameObject() : nullptr;
  impl_->attach(std::move(tree), p, p ? p->scene_ : active_.get());
  ref.transform().setPosition(position);
  ref.transform().setRotation(rotation);
  if (ref.activeInHierarchy()) impl_->activateTree(ref);
  return ref;
}

// Moves a root, with its whole tree, into the persistent scene, which replaceScene does not tear
// down. A child is refused, and a root that is already persistent is left alone.
void World::dontDestroyOnLoad(GameObject& o) {
  GameObject* root = &o;
  if (o.parent_) {
    log::error("only a root object can be kept across scene loads: {}", o.path());
    return;
  }
  if (root->scene_ == persistent_.get()) return;
  auto owned = impl_->detach(*root);
  impl_->attach(std::move(owned), nullptr, persistent_.get());
}

// ---- look-ups ---------------------------------------------------------------------------------

void World::forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
  // Walks depth first, parents before children. Loops go by index because fn may add children or
  // roots, which would invalidate iterators. Without includeInactive, an inactive object hides its
  // whole subtree.
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (!includeInactive && !o.activeSelf_) return;
    fn(o);
    for (std::size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
  };
  for (Scene* s : {active_.get(), persistent_.get()})
    for (std::size_t i = 0; i < s->roots.size(); ++i) walk(*s->roots[i]);
}

// A plain name matches at any depth, while a slash switches to a path from a root: "Bar" finds a
// nested Bar, "/Bar" only a root. Inactive objects are not returned either way, and the active
// scene is searched before the persistent one.
GameObject* World::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    GameObject* o = findByPath(nameOrPath);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  GameObject* found = nullptr;
  std::function<bool(GameObject&)> walk = [&](GameObject& o) {
    if (!o.activeSelf_) return false;
    if (o.name_ == nameOrPath) {
      found = &o;
      return true;
    }
    for (auto& c : o.children_)
      if (walk(*c)) return true;
    return false;
  };
  for (Scene* s : {active_.get(), persistent_.get()})
    for (auto& r : s->roots)
      if (walk(*r)) return found;
  return nullptr;
}

// "/Hud/Bar/Fill" is split into the root name "Hud" and the rest "Bar/Fill", which the root's
// transform looks up. If several roots share the name, the next is tried when the rest is not
// found under one. Activity is not checked here; find() does that.
GameObject* World::findByPath(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (Scene* s : {active_.get(), persistent_.get()})
    for (auto& r : s->roots) {
      if (r->name_ != first) continue;
      if (rest.empty()) return r.get();
      if (Transform* t = r->transform().find(rest)) return &t->gameObject();
    }
  return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  forEachObject(
      [&](GameObject& o) {
        // forEachObject cannot be stopped early, so the test on found keeps the first match while
        // the walk runs on.
        if (!found && o.tag_ == tag && o.activeInHierarchy()) found = &o;
      },
      false);
  return found;
}

std::vector<GameObject*> World::findGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  forEachObject(
      [&](GameObject& o) {
        if (o.tag_ == tag) out.push_back(&o);
      },
      false);
  return out;
}

// Components queued for destruction are passed over although they are still attached. Without
// includeInactive a component must also have enabledCalled_ set, so one on an active object can
// still be left out.
Component* World::findObjectOfType(const ComponentType& type, bool includeInactive) const {
  Component* found = nullptr;
  forEachObject(
      [&](GameObject& o) {
        if (found) return;
        for (auto& c : o.components_)
          if (!c->destroyQueued_ && c->type_->isA(type) && (includeInactive || c->enabledCalled_)) {
            found = c.get();
            return;
          }
      },
      includeInactive);
  return found;
}

// Same conditions as findObjectOfType, with all matches returned in walk order, active scene
// first.
std::vector<Component*> World::findObjectsOfType(const ComponentType& type, bool includeInactive) const {
  std::vector<Component*> out;
  forEachObject(
      [&](GameObject& o) {
        for (auto& c : o.components_)
          if (!c->destroyQueued_ && c->type_->isA(type) && (includeInactive || c->enabledCalled_))
            out.push_back(c.get());
      },
      includeInactive);
  return out;
}

// ---- calls by name ------------------------------------------------------------------------------

json World::call(Component& target, std::string_view method, const Arg& arg) {
  const MethodDesc* m = target.type().findMethod(method);
  // An unknown name is an exception here and not a null result; fireInvokes catches DecodeError so
  // that one failing delayed call does not end the frame.
  if (!m) throw DecodeError("no method '" + std::string(method) + "' on " + target.type().name);
  return m->call(target, arg);
}

// ---- sequences and delayed calls ---------------------------------------------------------------

SequenceHandle World::startSequence(Component& owner, Sequence seq) {
  return impl_->start(owner, std::move(seq));
}
void World::stopSequence(SequenceHandle h) {
  impl_->stop(h);
}
void World::stopAllSequences(Component& owner) {
  impl_->stopOwnedBy(owner);
}
bool World::sequenceRunning(SequenceHandle h) const {
  return impl_->running(h);
}
std::size_t World::runningSequenceCount() const {
  return impl_->runningCount();
}
void World::invoke(Component& owner, std::string_view method, float delay, float rate) {
  impl_->invoke(owner, method, delay, rate);
}
void World::cancelInvoke(Component& owner, std::string_view method) {
  impl_->cancelInvoke(owner, method);
}
bool World::isInvoking(Component& owner, std::string_view method) const {
  return impl_->isInvoking(owner, method);
}

// ---- the frame -----------------------------------------------------------------------------------

void World::frame(double realDeltaSeconds) {
  World* saved = g_current;
  g_current = this;
  inFrame_ = true;
  phase_ = FramePhase::BeginFrame;  // time advances, then the systems' beginFrame
  TimeState& t = time_;
  // A negative delta counts as zero, so the clocks do not run backwards.
  double dt = std::max(0.0, realDeltaSeconds);
  t.unscaledDeltaTime = float(dt);
  t.unscaledTime += dt;
  // Only game time is capped and scaled. With a maximum of 0.1 and a time scale of 2, a frame of
  // 0.5 seconds adds 0.2 to time but 0.5 to unscaledTime.
  double scaled = std::min(dt, double(t.maximumDeltaTime)) * std::max(0.0f, t.timeScale);
  t.deltaTime = float(scaled);
  t.time += scaled;
  // The first frame seeds the average; later ones blend in a fifth, so 0.02 followed by 0.04 gives
  // 0.024. This has to come before frameCount is raised.
  t.smoothDeltaTime = t.frameCount == 0 ? float(scaled) : t.smoothDeltaTime * 0.8f + float(scaled) * 0.2f;
  ++t.frameCount;
  for (auto& s : systems_) s->beginFrame(*this);

  phase_ = FramePhase::Starts;
  impl_->runStarts();

  phase_ = FramePhase::FixedSteps;
  fixedAccumulator_ += scaled;
  // The floor keeps the loop below finite: a step of zero would never use up the accumulator.
  const double step = std::max(1e-4f, t.fixedDeltaTime);
  // Time left over is carried into the next frame: with a step of 0.02, 0.05 seconds run two steps
  // and leave 0.01. A short frame may run none. The small tolerance keeps rounding from delaying a
  // step that is due.
  while (fixedAccumulator_ + 1e-9 >= step) {
    fixedAccumulator_ -= step;
    float frameDelta = t.deltaTime;
    t.inFixedTimeStep = true;
    // Code running inside a fixed step reads the step length as deltaTime; the frame's own value
    // is put back after each step.
    t.deltaTime = float(step);
    t.fixedTime += step;
    // Raised before the hooks run, so that waits registered before this step carry a lower number
    // and resumeFixedWaits lets them go on in it.
    ++t.fixedStepCount;
    impl_->dispatch(HookList::FixedUpdate);
    for (auto& s : systems_) s->fixedStep(*this, float(step));
    impl_->resumeFixedWaits();
    t.inFixedTimeStep = false;
    t.deltaTime = frameDelta;
  }

  phase_ = FramePhase::Updates;
  impl_->runStarts();  // what appeared in the fixed steps starts before its first update
  impl_->dispatch(HookList::Update);

  phase_ = FramePhase::Sequences;
  // Sequences and delayed calls see the results of Update, and LateUpdate sees theirs.
  impl_->resumeFrameWaits();
  impl_->fireInvokes();
  // Objects due now join the queue that this frame's flush works off. The Ref is emptied so that
  // erase_if drops the entry, together with those whose object had already gone.
  for (auto& d : impl_->delayedDestroys)
    if (d.object && time_.time + 1e-6 >= d.due) {
      impl_->queueDestroy(*d.object);
      d.object.reset();
    }
  std::erase_if(impl_->delayedDestroys, [](auto& d) { return !d.object; });

  phase_ = FramePhase::LateUpdates;
  impl_->dispatch(HookList::LateUpdate);

  phase_ = FramePhase::LateFrame;
  for (auto& s : systems_) s->lateFrame(*this);

  phase_ = FramePhase::Render;
  for (auto& s : systems_) s->render(*this);

  phase_ = FramePhase::Flush;
  impl_->flushDestroys();
  // The scene is swapped only here, after the flush, when no hook list or system loop of this
  // frame is under way.
  if (pendingLoad_) {
    int index = *pendingLoad_;
    // Cleared before loading, so a loadScene() call from a hook of the new scene is kept for the
    // next frame.
    pendingLoad_.reset();
    try {
      loadSceneImmediately(index);
    } catch (const LoadError& e) {
      log::error("{}", e.what());
      log::error("scene {} was not loaded; the current scene goes on", index);
    }
  }
  phase_ = FramePhase::Idle;
  inFrame_ = false;
  // inFrame_ must be false by now, or addSystem would put each of them back in the waiting list.
  for (auto& s : std::exchange(systemsToAdd_, {})) addSystem(std::move(s));
  g_current = saved;
}

void World::applicationPause(bool paused) {
  forEachObject([&](GameObject& o) {
    for (auto& c : o.components_)
      if (c->enabledCalled_) c->onApplicationPause(paused);
  });
}
void World::applicationFocus(bool focused) {
  forEachObject([&](GameObject& o) {
    for (auto& c : o.components_)
      if (c->enabledCalled_) c->onApplicationFocus(focused);
  });
  // The ad service, if one is provided, hears of the change after the components.
  if (PlumoSdk* ads = service<PlumoSdk>()) ads->applicationFocus(focused);
}
void World::applicationQuit() {
  forEachObject([&](GameObject& o) {
    for (auto& c : o.components_)
      if (c->enabledCalled_) c->onApplicationQuit();
  });
}

// ---- scenes ---------------------------------------------------------------------------------------

bool World::loadScene(int buildIndex) {
  // Only records the request; frame() loads the scene at its end. True therefore means that the
  // index is valid, not that the scene is loaded. The last request of a frame wins.
  if (buildIndex < 0 || buildIndex >= int(settings().scenes.size())) {
    log::error("scene load refused: build index {} is not in the scene list of pack '{}' ({} scenes)",
               buildIndex, settings().pack, settings().scenes.size());
    return false;
  }
  if (pendingLoad_ && *pendingLoad_ != buildIndex)
    log::info("scene load of {} replaces the load of {} asked for earlier in this frame", buildIndex,
              *pendingLoad_);
  pendingLoad_ = buildIndex;
  return true;
}

bool World::loadScene(std::string_view name) {
  int index = settings().sceneIndex(name);
  if (index < 0) {
    log::error("scene load refused: no scene named '{}' in pack '{}'", name, settings().pack);
    return false;
  }
  return loadScene(index);
}

// Replaces the scene during the call, unlike loadScene(), and reports a bad index by throwing. The
// file is parsed before the current scene is touched.
void World::loadSceneImmediately(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= int(settings().scenes.size()))
    throw LoadError(settings().pack + "/project.json", 0, "", "scenes",
                    "no scene with build index " + std::to_string(buildIndex));
  const SceneEntry& entry = settings().scenes[buildIndex];
  ParsedJson src = parseJsonFile(settings().root / entry.file);
  replaceScene(src, entry.name, buildIndex);
}

void World::loadSceneFromText(std::string_view text, std::string origin, int buildIndex) {
  ParsedJson src = parseJson(text, origin);
  std::string name = origin;
  // The scene name is the file name without folder and last extension: "levels/Intro.v2.json"
  // becomes "Intro.v2". A name whose only dot comes first, like ".json", stays whole.
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  replaceScene(src, name, buildIndex);
}

void World::replaceScene(const ParsedJson& src, const std::string& name, int buildIndex) {
  World* saved = g_current;
  g_current = this;
  // The new scene is built beside the old one, so both exist until the build has succeeded.
  auto next = std::make_unique<Scene>();
  next->name = name;
  next->buildIndex = buildIndex;
  {
    LoadingGuard g(*impl_);
    try {
      buildScene(*this, *next, src);  // the old scene stays if this throws
    } catch (...) {
      g_current = saved;
      throw;
    }
  }
  // Systems are told while the old scene is still active and whole, so they can let go of its
  // objects.
  for (auto& s : systems_) s->sceneUnloading(*this);
  while (!active_->roots.empty()) impl_->destroyNow(*active_->roots.back());
  impl_->delayedDestroys.clear();
  active_ = std::move(next);
  for (auto& r : active_->roots) r->scene_ = active_.get();
  ++sceneLoads_;
  // Wake and enable everything in scene order before anything starts.
  std::vector<Ref<GameObject>> roots;
  // Refs are collected first because a hook woken below may destroy another root or add new ones;
  // a root that has gone is then skipped.
  for (auto& r : active_->roots) roots.emplace_back(r.get());
  for (auto& r : roots)
    if (r && r->activeSelf_) impl_->activateTree(*r);
  // Systems hear of the new scene only after its active roots have been woken.
  for (auto& s : systems_) s->sceneLoaded(*this);
  g_current = saved;
}

// ---- helpers for game code -------------------------------------------------------------------------

GameObject* find(std::string_view nameOrPath) {
  // Like the other free functions here, it acts on World::current() and so throws std::logic_error
  // when there is no world.
  return World::current().find(nameOrPath);
}
GameObject* findWithTag(std::string_view tag) {
  return World::current().findWithTag(tag);
}
void destroy(GameObject& o, float delaySeconds) {
  World::current().destroy(o, delaySeconds);
}
void destroy(Component& c) {
  World::current().destroy(c);
}
GameObject& instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation, Transform* parent) {
  return World::current().instantiate(prefab, position, rotation, parent);
}
GameObject& instantiate(const GameObject& original, Transform* parent) {
  return World::current().instantiate(original, parent);
}
void dontDestroyOnLoad(GameObject& o) {
  World::current().dontDestroyOnLoad(o);
}

// ---- time accessors ------------------------------------------------------------------------------

float Time::deltaTime() {
  // During a fixed step this is the step length, because frame() swaps the value for that time.
  return World::current().time().deltaTime;
}
float Time::unscaledDeltaTime() {
  return World::current().time().unscaledDeltaTime;
}
float Time::smoothDeltaTime() {
  return World::current().time().smoothDeltaTime;
}
float Time::fixedDeltaTime() {
  return World::current().time().fixedDeltaTime;
}
void Time::setFixedDeltaTime(float s) {
  // Uses the same floor as the fixed-step loop in frame(), so the value read back is the one the
  // loop uses.
  World::current().time().fixedDeltaTime = std::max(1e-4f, s);
}
float Time::timeScale() {
  return World::current().time().timeScale;
}
void Time::setTimeScale(float s) {
  // Negative scales become 0, which stops game time while unscaledTime runs on.
  World::current().time().timeScale = std::max(0.0f, s);
}
double Time::time() {
  return World::current().time().time;
}
double Time::realtimeSinceStartup() {
  // The sum of the real frame deltas, free of scaling and of the maximumDeltaTime cap. It advances
  // once at the start of a frame, so two reads within one frame give the same value.
  return World::current().time().unscaledTime;
}
uint64_t Time::frameCount() {
  return World::current().time().frameCount;
}
int Time::targetFrameRate() {
  return World::current().time().targetFrameRate;
}
void Time::setTargetFrameRate(int fps) {
  World::current().time().targetFrameRate = fps;
}

}  // namespace ft
