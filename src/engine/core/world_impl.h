// The world's internals: per-frame lists, the start queue, the destroy queue, the scheduler of
// timed sequences and delayed calls. Private to src/engine/core.
#pragma once

#include <coroutine>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/world.h"

namespace ft {

class WorldImpl {
 public:
  explicit WorldImpl(World& w) : w_(w) {}
  ~WorldImpl();

  // ---- lifecycle
  static void setActiveRaw(GameObject& o, bool on) { o.activeSelf_ = on; }
  static void setEnabledRaw(Component& c, bool on) { c.enabled_ = on; }
  static std::unique_ptr<GameObject> newObject(World& w, std::string name) {
    return std::unique_ptr<GameObject>(new GameObject(w, std::move(name)));
  }
  static Scene* sceneOf(const GameObject& o) { return o.scene_; }
  bool loading = false;  // while a scene or copy is being built: no hooks run yet
  void activateComponent(Component& c);
  void deactivateComponent(Component& c);
  // Runs awake/onEnable for every component of `o` and its active descendants, in scene order.
  void activateTree(GameObject& o);
  // Runs onDisable for the enabled components of `o` and its descendants and cancels their sequences.
  void deactivateTree(GameObject& o);
  void runStarts();
  void registerLists(Component& c);
  void unregisterLists(Component& c);
  // One pass of a per-frame hook list.
  void dispatch(HookList list);
  void queueDestroy(GameObject& o);
  void queueDestroy(Component& c);
  void flushDestroys();
  void destroyNow(GameObject& o);
  void destroyComponentNow(Component& c);
  // Detaches `o` from its parent or scene and returns ownership.
  std::unique_ptr<GameObject> detach(GameObject& o);
  void attach(std::unique_ptr<GameObject> o, GameObject* parent, Scene* scene, int index = -1);

  // ---- scheduler
  struct SeqEntry {
    uint32_t id = 0;
    Ref<Component> owner;
    Component* ownerRaw = nullptr;
    std::coroutine_handle<Sequence::promise_type> root;
    detail::SequenceState state;
    uint64_t registeredFrame = 0;
    uint64_t registeredFixedStep = 0;
    bool running = false;
    bool dead = false;
  };
  struct InvokeEntry {
    Ref<Component> owner;
    Component* ownerRaw = nullptr;
    std::string method;
    double due = 0;
    double rate = -1;
    uint64_t order = 0;
    bool dead = false;
  };
  struct DelayedDestroy {
    Ref<GameObject> object;
    double due = 0;
  };
  SequenceHandle start(Component& owner, Sequence seq);
  void stop(SequenceHandle h);
  void stopOwnedBy(Component& c);
  bool running(SequenceHandle h) const;
  std::size_t runningCount() const;
  void resumeFrameWaits();
  void resumeFixedWaits();
  void fireInvokes();
  void afterResume(SeqEntry& e);
  void compactSequences();
  void destroyEntry(SeqEntry& e);
  void invoke(Component& owner, std::string_view method, float delay, float rate);
  void cancelInvoke(Component& owner, std::string_view method);
  bool isInvoking(const Component& owner, std::string_view method) const;
  void dropInvokes(Component& c);

  World& w_;
  // A per-frame hook list: its components in the order they joined it, cut into runs of
  // neighbours of one type that one HookRun of that type walks. The runs cover `items` exactly.
  struct Run {
    uint32_t begin = 0;
    uint32_t end = 0;
    HookRun run = nullptr;
  };
  struct HookPass {
    std::vector<Component*> items;  // null: left the list; the gap closes after the pass
    std::vector<Run> runs;
    std::vector<std::pair<Component*, ObjectId>> joining;  // added during a pass: join after it
    bool gaps = false;
  };
  HookPass passes[kHookListCount];
  // Puts `c` at the end of list `l` (outside passes).
  void append(HookList l, Component& c);
  // Closes the gaps of removals and lets in what joined during the passes.
  void settleLists();
  std::vector<std::pair<Component*, ObjectId>> startQueue;
  std::vector<Ref<GameObject>> destroyQueue;
  std::vector<Ref<Component>> componentDestroyQueue;
  std::vector<DelayedDestroy> delayedDestroys;

  std::vector<std::unique_ptr<SeqEntry>> seqs;
  std::unordered_map<uint32_t, SeqEntry*> seqById;
  std::unordered_map<const Component*, uint32_t> seqCountByOwner;
  uint32_t nextSeqId = 1;
  bool seqDirty = false;
  std::vector<InvokeEntry> invokes;
  uint64_t invokeOrder = 0;
};

}  // namespace ft
