// Timed sequences (coroutines) and delayed calls by name.
#include <algorithm>

#include "engine/core/world_impl.h"
#include "platform/log.h"

namespace ft {

// Clocks are sums of frame times: a wait of exactly N frames must not slip by one on rounding.
constexpr double kEpsilon = 1e-6;

// ---- the coroutine type ---------------------------------------------------------------------------

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  // Only the outermost sequence has no continuation, so only its end sets done. A nested one hands
  // control straight back to its parent, and the entry lives on.
  promise_type& p = h.promise();
  if (p.continuation) return p.continuation;  // back into the awaiting sequence
  if (p.state) p.state->done = true;
  return std::noop_coroutine();
}

// The exception is logged and swallowed. The coroutine then goes on to its final suspend point, so
// an awaiting parent is resumed just as after a normal end.
void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::error("a timed sequence ended with an exception: {}", e.what());
  } catch (...) {
    log::error("a timed sequence ended with an unknown exception");
  }
}

// The child shares the parent's state, so a wait inside it shows up on the same scheduler entry.
// resumePoint moves to the child because the next resume must enter the innermost sequence;
// returning h_ starts it at once.
std::coroutine_handle<> Sequence::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
  h_.promise().state = parent.promise().state;
  h_.promise().continuation = parent;
  parent.promise().state->resumePoint = h_;
  return h_;
}

// ---- starting and stopping ------------------------------------------------------------------------

SequenceHandle WorldImpl::start(Component& owner, Sequence seq) {
  // After release() the coroutine frame belongs to this function, so the refusal below has to
  // destroy it by hand. Otherwise destroyEntry does it through root.
  auto h = seq.release();
  if (!h) return {};
  if (owner.destroyQueued_ || !owner.object_->activeInHierarchy()) {
    log::error("a timed sequence cannot start on inactive object {}", owner.object_->path());
    h.destroy();
    return {};
  }
  auto e = std::make_unique<SeqEntry>();
  e->id = nextSeqId++;
  if (nextSeqId == 0) nextSeqId = 1;
  e->owner = &owner;
  // A plain address used as a key: it is compared and looked up, not dereferenced.
  e->ownerRaw = &owner;
  e->root = h;
  h.promise().state = &e->state;
  e->state.resumePoint = h;
  // Entries are held by unique_ptr, so this reference survives when the sequence starts others and
  // seqs reallocates.
  SeqEntry& ref = *e;
  seqById[ref.id] = &ref;
  ++seqCountByOwner[&owner];
  seqs.push_back(std::move(e));
  SequenceHandle handle{ref.id};
  // Runs at once up to its first wait.
  ref.running = true;
  // While running is set, a stop() from inside the body only marks the entry dead; afterResume
  // then frees the frame once it has suspended.
  ref.state.resumePoint.resume();
  ref.running = false;
  afterResume(ref);
  // If the sequence ended without waiting, its id has already left seqById and running() says
  // false for this handle.
  return handle;
}

// Must follow each resume, with running already cleared, or destroyEntry would put the work off
// again. A sequence stopped during its own run is dead here and is destroyed before its new wait
// is looked at.
void WorldImpl::afterResume(SeqEntry& e) {
  if (e.dead) {
    destroyEntry(e);
    return;
  }
  if (e.state.done) {
    e.dead = true;
    destroyEntry(e);
    return;
  }
  if (e.state.fresh) {
    e.state.fresh = false;
    const TimeState& t = w_.time_;
    // These stamps keep a wait from ending in the frame or fixed step that began it. Deadlines are
    // fixed here too: 2 game seconds asked for at time 10 give until = 12.
    e.registeredFrame = t.frameCount;
    e.registeredFixedStep = t.fixedStepCount;
    if (e.state.kind == WaitKind::GameSeconds) e.state.until = t.time + e.state.seconds;
    if (e.state.kind == WaitKind::RealSeconds) e.state.until = t.unscaledTime + e.state.seconds;
  }
}

// May be called again for the same entry: root is emptied and the id erased the first time, so the
// owner's count drops once. The entry itself stays in seqs, since a pass may be indexing it, until
// compactSequences removes it.
void WorldImpl::destroyEntry(SeqEntry& e) {
  e.dead = true;
  if (e.running) return;  // destroyed when it next suspends
  if (e.root) {
    // Cleared before destroy() because a local's destructor may stop this same sequence and come
    // back here.
    auto r = e.root;
    e.root = {};
    r.destroy();  // destructors of the sequence's locals run here
  }
  if (seqById.erase(e.id)) {
    auto it = seqCountByOwner.find(e.ownerRaw);
    if (it != seqCountByOwner.end() && --it->second == 0) seqCountByOwner.erase(it);
  }
  seqDirty = true;
}

void WorldImpl::stop(SequenceHandle h) {
  auto it = seqById.find(h.id);
  if (it == seqById.end()) return;
  destroyEntry(*it->second);
}

void WorldImpl::stopOwnedBy(Component& c) {
  // The per-owner count spares a scan of all entries for a component that has no sequences.
  if (!seqCountByOwner.count(&c)) return;
  for (auto& e : seqs)
    if (!e->dead && e->ownerRaw == &c) destroyEntry(*e);
}

// A sequence stopped from inside its own body is reported as not running at once, although its id
// stays in seqById, and in runningCount, until it suspends.
bool WorldImpl::running(SequenceHandle h) const {
  auto it = seqById.find(h.id);
  return it != seqById.end() && !it->second->dead;
}

std::size_t WorldImpl::runningCount() const {
  return seqById.size();
}

// ---- resuming -------------------------------------------------------------------------------------

void WorldImpl::resumeFrameWaits() {
  const TimeState& t = w_.time_;
  // A depth above zero makes compactSequences return early, so the indices used below stay valid.
  ++w_.passDepth_;
  // Sequences started during this pass are not looked at until the next frame.
  const std::size_t n = seqs.size();
  for (std::size_t i = 0; i < n; ++i) {
    SeqEntry& e = *seqs[i];
    // A wait registered in frame 7 is first looked at in frame 8, even one of zero seconds.
    if (e.dead || e.registeredFrame >= t.frameCount) continue;
    bool ready = false;
    switch (e.state.kind) {
      case WaitKind::NextFrame:
        ready = true;
        break;
      case WaitKind::NextFixedStep:
        ready = false;
        break;
      case WaitKind::GameSeconds:
        // Ten frames of 0.1 add up to 0.9999999999999999; the tolerance still ends a one-second
        // wait on the tenth.
        ready = t.time + kEpsilon >= e.state.until;
        break;
      case WaitKind::RealSeconds:
        ready = t.unscaledTime + kEpsilon >= e.state.until;
        break;
      case WaitKind::Until:
        // An empty condition counts as met. The condition is game code and may stop this very
        // sequence, which frees its frame, so dead is tested again before resuming.
        ready = !e.state.condition || e.state.condition();
        break;
    }
    if (!ready || e.dead) continue;
    e.running = true;
    e.state.resumePoint.resume();
    e.running = false;
    afterResume(*seqs[i]);
  }
  --w_.passDepth_;
  compactSequences();
}

// Called once per fixed step, after the FixedUpdate hooks. A wait registered during step 5 is
// skipped in that step and resumed in step 6.
void WorldImpl::resumeFixedWaits() {
  const TimeState& t = w_.time_;
  ++w_.passDepth_;
  const std::size_t n = seqs.size();
  for (std::size_t i = 0; i < n; ++i) {
    SeqEntry& e = *seqs[i];
    if (e.dead || e.state.kind != WaitKind::NextFixedStep || e.registeredFixedStep >= t.fixedStepCount)
      continue;
    e.running = true;
    e.state.resumePoint.resume();
    e.running = false;
    afterResume(*seqs[i]);
  }
  --w_.passDepth_;
  compactSequences();
}

void WorldImpl::compactSequences() {
  // Inside an outer pass seqDirty stays set, and a later call does the removal.
  if (!seqDirty || w_.passDepth_ > 0) return;
  std::erase_if(seqs, [](auto& e) { return e->dead && !e->running; });
  seqDirty = false;
}

// ---- delayed calls ------------------------------------------------------------------------------------

void WorldImpl::invoke(Component& owner, std::string_view method, float delay, float rate) {
  // Checked when the call is asked for, so a wrong name is reported here and not first when the
  // call falls due.
  if (!owner.type().findMethod(method)) {
    log::error("delayed call refused: {} has no method '{}'", owner.type().name, method);
    return;
  }
  InvokeEntry e;
  e.owner = &owner;
  e.ownerRaw = &owner;
  e.method = std::string(method);
  // Measured in scaled game time: a delay of 2 at time 10 is due at 12, and a negative delay
  // counts as zero.
  e.due = w_.time_.time + std::max(0.0f, delay);
  e.rate = rate;
  e.order = invokeOrder++;
  invokes.push_back(std::move(e));
}

void WorldImpl::cancelInvoke(Component& owner, std::string_view method) {
  // Entries are only marked, because fireInvokes may be walking the list by index. An empty method
  // name matches all of the owner's calls.
  for (auto& e : invokes)
    if (e.ownerRaw == &owner && (method.empty() || e.method == method)) e.dead = true;
}

bool WorldImpl::isInvoking(const Component& owner, std::string_view method) const {
  for (auto& e : invokes)
    if (!e.dead && e.ownerRaw == &owner && (method.empty() || e.method == method)) return true;
  return false;
}

void WorldImpl::dropInvokes(Component& c) {
  cancelInvoke(c, {});
}

void WorldImpl::fireInvokes() {
  const double now = w_.time_.time;
  // Due calls fire in the order of their due time, then of asking; calls added while firing wait.
  std::vector<std::size_t> due;
  // Indices are collected, not pointers, since a called method may add entries and move the
  // vector's storage. Dead entries are erased only after the loop.
  for (std::size_t i = 0; i < invokes.size(); ++i)
    if (!invokes[i].dead && invokes[i].due <= now + kEpsilon) due.push_back(i);
  std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
    return invokes[a].due != invokes[b].due ? invokes[a].due < invokes[b].due
                                            : invokes[a].order < invokes[b].order;
  });
  ++w_.passDepth_;
  for (std::size_t i : due) {
    // A call fired earlier in this pass may have cancelled this one.
    if (invokes[i].dead) continue;
    Component* c = invokes[i].owner.get();
    if (!c) {
      invokes[i].dead = true;
      continue;
    }
    // Copied because the call below can grow invokes and move the entry.
    std::string method = invokes[i].method;
    // Rescheduled before the call, so the method can cancel its own repetition. The next time
    // counts from the due time, not from now: due 10, rate 0.5, fired at 10.2 gives 10.5. An entry
    // fires at most once per pass, so a long frame is caught up over the following ones.
    if (invokes[i].rate > 0)
      invokes[i].due += invokes[i].rate;
    else
      invokes[i].dead = true;
    try {
      World::call(*c, method);
    } catch (const DecodeError& e) {
      log::error("delayed call {}.{}: {}", c->type().name, method, e.what());
    }
  }
  --w_.passDepth_;
  std::erase_if(invokes, [](auto& e) { return e.dead; });
}

}  // namespace ft
