// Particle systems: emission, simulation, collisions through the physics queries, billboards.
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/log.h"
#include "platform/render.h"

namespace ft {

namespace {

// The upper bound is exclusive by the standard's definition, and lo must not exceed hi. Callers
// with configurable ranges therefore check that the range is positive first.
float uniform(std::mt19937& r, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(r);
}

// Picking height and angle evenly spreads directions evenly over the sphere, without crowding at
// the poles. For z = 0.6 the circle at that height has radius 0.8.
glm::vec3 unitVector(std::mt19937& r) {
  float z = uniform(r, -1, 1), a = uniform(r, 0, glm::two_pi<float>());
  float s = std::sqrt(std::max(0.0f, 1 - z * z));
  return {s * std::cos(a), s * std::sin(a), z};
}

}  // namespace

// ---- playing --------------------------------------------------------------------------------------

void ParticleSystem::awake() {
  // A nonzero seed makes the random sequence repeatable. Zero derives one from the object's id, so
  // that systems with different ids need not run in step.
  uint32_t seed = randomSeed != 0 ? uint32_t(randomSeed) : (id().index * 2654435761u) ^ id().generation;
  rng_.seed(seed);
  lastMatrix_ = transform().localToWorldMatrix();
}

void ParticleSystem::play() {
  // Resuming keeps the clock, the carry and the live particles; nothing restarts.
  if (paused_) {
    paused_ = false;
    return;
  }
  // A system that has finished emitting but still has live particles gets past this check and
  // starts a new run, keeping those particles.
  if (playing_ && emitting_) return;
  playing_ = true;
  emitting_ = true;
  time_ = 0;
  // While a delay is left, the bursts at time 0 are held back and simulate() fires them when it
  // runs out.
  delayLeft_ = std::max(0.0f, startDelay);
  emitCarry_ = 0;
  lastMatrix_ = transform().localToWorldMatrix();
  // Bursts at time 0 go off at once.
  if (delayLeft_ <= 0 && emission.enabled)
    for (auto& b : emission.bursts)
      if (b.time <= 0) spawn(b.count);
}

// Without clearing, the live particles go on moving and ageing, since simulate() does not look at
// playing_ for them.
void ParticleSystem::stop(bool clearParticles) {
  emitting_ = false;
  paused_ = false;
  playing_ = false;
  if (clearParticles) particles_.clear();
}

void ParticleSystem::stop() {
  stop(false);
}

void ParticleSystem::pause() {
  // Leftover particles of a stopped system cannot be frozen this way, because playing_ is already
  // false.
  if (playing_) paused_ = true;
}

void ParticleSystem::clear() {
  particles_.clear();
}

// Works whether or not the system is playing and ignores emission.enabled; only the particle limit
// applies.
void ParticleSystem::emit(int count) {
  spawn(count);
}

// Adds up to count particles and silently drops those over the limit: with 95 live and
// maxParticles 100, a burst of 30 adds 5. A zero or negative count adds none.
void ParticleSystem::spawn(int count) {
  // Positions are stored in world space in both simulation spaces. The full matrix places the
  // particle, scale included, while the velocity gets only the rotation, so scaling the emitter
  // does not change the speed.
  const glm::mat4 m = transform().localToWorldMatrix();
  const glm::quat rot = transform().rotation();
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    // The default direction is the emitter's local +z, which the box shape keeps.
    glm::vec3 pos(0.0f), dir(0, 0, 1);
    switch (shape.shape) {
      case ParticleShapeKind::Point:
        dir = unitVector(rng_);
        break;
      case ParticleShapeKind::Sphere:
      case ParticleShapeKind::Hemisphere:
        dir = unitVector(rng_);
        // Mirrors the lower half upward, so directions stay evenly spread over the +z side.
        if (shape.shape == ParticleShapeKind::Hemisphere) dir.z = std::abs(dir.z);
        // The cube root fills the volume evenly; a plain uniform radius would crowd the centre. A
        // draw of 0.125 lands at half the radius.
        pos = dir * shape.radius * std::cbrt(uniform(rng_, 0, 1));
        break;
      case ParticleShapeKind::Cone: {
        float a = uniform(rng_, 0, glm::two_pi<float>());
        // The square root spreads points evenly over the disc's area: a draw of 0.25 gives u =
        // 0.5, half way out.
        float u = std::sqrt(uniform(rng_, 0, 1));
        pos = glm::vec3(std::cos(a), std::sin(a), 0) * shape.radius * u;
        // Particles at the rim of the base fly out at the full angle.
        float tilt = glm::radians(std::clamp(shape.angle, 0.0f, 89.0f)) * u;
        // The tilt grows with the distance from the axis: an angle of 30 degrees at u = 0.5 leans
        // the particle outward by 15.
        dir = glm::vec3(std::cos(a) * std::sin(tilt), std::sin(a) * std::sin(tilt), std::cos(tilt));
        break;
      }
      case ParticleShapeKind::Box:
        pos = glm::vec3(uniform(rng_, -0.5f, 0.5f), uniform(rng_, -0.5f, 0.5f), uniform(rng_, -0.5f, 0.5f)) *
              shape.boxSize;
        break;
    }
    Particle p;
    p.position = glm::vec3(m * glm::vec4(pos, 1));
    float speed = startSpeed + (startSpeedRandom > 0 ? uniform(rng_, 0, startSpeedRandom) : 0.0f);
    p.velocity = rot * dir * speed;
    p.size = startSize;
    p.color = startColor;
    // The lower limit keeps the lifetime above zero, because ageing and fading divide by it.
    p.lifetime = std::max(
        1e-3f, startLifetime + (startLifetimeRandom > 0 ? uniform(rng_, 0, startLifetimeRandom) : 0.0f));
    particles_.push_back(p);
  }
}

// ---- simulation -----------------------------------------------------------------------------------

void ParticleSystem::simulate(float seconds) {
  // The events describe the latest step only, and are emptied even when that step turns out to be
  // paused.
  events_.clear();
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Zeroes the time instead of returning, so that a paused Local system still follows its emitter
  // below.
  if (paused_) seconds = 0;
  const float dt = seconds * std::max(0.0f, simulationSpeed);

  // Local space: carry the live particles along with the emitter's move since the last step.
  const glm::mat4 now = transform().localToWorldMatrix();
  if (simulationSpace == ParticleSpace::Local && now != lastMatrix_) {
    // Undoes the old emitter transform and applies the new one. If the emitter went from x = 2 to
    // x = 5, a particle at x = 4 moves to x = 7.
    const glm::mat4 delta = now * glm::inverse(lastMatrix_);
    // The 3x3 part leaves out the translation, so velocities turn with the emitter but do not pick
    // up its displacement.
    const glm::mat3 turn(delta);
    for (auto& p : particles_) {
      p.position = glm::vec3(delta * glm::vec4(p.position, 1));
      p.velocity = turn * p.velocity;
    }
  }
  // Stored before the early return, so a move already applied during a step of zero time is not
  // applied again in the next one.
  lastMatrix_ = now;
  if (dt <= 0) return;

  // Emission.
  if (emitting_) {
    // Time left for emission, kept apart from dt because the start delay uses it up first: 0.5 of
    // delay in a step of 0.8 leaves 0.3. Live particles still move for the whole dt.
    float t = dt;
    if (delayLeft_ > 0) {
      float used = std::min(delayLeft_, t);
      delayLeft_ -= used;
      t -= used;
      if (delayLeft_ <= 0 && emission.enabled)
        for (auto& b : emission.bursts)
          if (b.time <= 0) spawn(b.count);
    }
    // A cycle of zero length would never use up any of t, and a looping system would stay in the
    // loop below.
    const float d = std::max(1e-3f, duration);
    // One step may span several cycles. With duration 1, time_ 0.9 and t 0.3, the first pass
    // covers 0.1 and wraps, and the second covers the other 0.2.
    while (t > 0 && emitting_) {
      float step = std::min(t, d - time_);
      float from = time_, to = time_ + step;
      if (emission.enabled) {
        // Carries the fraction of a particle over to later passes, so low rates still emit. A rate
        // of 10 over 0.25 gives 2.5: two now and 0.5 kept, then three from the next equal pass.
        emitCarry_ += emission.rateOverTime * step;
        int n = int(emitCarry_);
        emitCarry_ -= float(n);
        spawn(n);
        // The range excludes its start and includes its end, so a burst on the border of two
        // passes fires once. Bursts at time 0 never match here and are fired at the start of a
        // cycle instead.
        for (auto& b : emission.bursts)
          if (b.time > from && b.time <= to) spawn(b.count);
      }
      time_ = to;
      t -= step;
      if (time_ >= d - 1e-6f) {
        if (looping) {
          time_ = 0;
          if (emission.enabled)
            for (auto& b : emission.bursts)
              if (b.time <= 0) spawn(b.count);
        } else {
          // Only emission ends here; playing_ stays set until the last particle is gone.
          emitting_ = false;
        }
      }
    }
  }

  // Motion, ageing and collisions.
  const glm::vec3 g = gravityModifier != 0 ? Physics::gravity() * gravityModifier : glm::vec3(0.0f);
  // Collects the objects hit, so that messages go out only after the loops over particles_ are
  // done. A handler that disables this system empties that vector.
  std::vector<Ref<GameObject>> hits;
  for (auto& p : particles_) {
    // Particles spawned earlier in this step are aged and moved by the full dt as well.
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    // Velocity changes before position, so gravity acts within the same step: from rest, -10 over
    // 0.1 gives -1 and a move of -0.1.
    p.velocity += g * dt;
    glm::vec3 from = p.position;
    p.position += p.velocity * dt;
    if (collision.enabled) collide(p, from, hits);
    // Computed from startColor rather than the current alpha, which would compound the fade each
    // step. A start alpha of 0.8 at age 1 of 4 gives 0.6.
    if (fadeOut) p.color.w = startColor.w * std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f);
  }
  // Also removes particles that a collision's lifetime loss has just pushed past their end.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (!emitting_ && particles_.empty()) playing_ = false;
  if (!hits.empty() && collision.sendCollisionMessages) sendMessages(hits);
}

// Casts a ray along the path of this step rather than testing the end point, so a fast particle
// does not jump over a thin collider.
void ParticleSystem::collide(Particle& p, glm::vec3 from, std::vector<Ref<GameObject>>& hits) {
  glm::vec3 path = p.position - from;
  float len = glm::length(path);
  // A particle that barely moved has no usable direction, and dividing by its length could produce
  // NaN.
  if (len <= 1e-6f) return;
  auto hit = Physics::raycast(from, path / len, len, collision.collidesWith,
                              collision.collideWithTriggers ? QueryTriggers::Collide : QueryTriggers::Ignore);
  if (!hit || !hit->collider) return;
  GameObject& other = hit->collider->gameObject();
  // Our own colliders (a hose nozzle, a gun) are not targets.
  if (&other == &gameObject() || other.transform().isChildOf(transform())) return;
  ParticleCollisionEvent e;
  e.other = &other;
  e.intersection = hit->point;
  e.normal = hit->normal;
  // Records the velocity at impact, so this has to come before the bounce changes it.
  e.velocity = p.velocity;
  events_.push_back(e);
  // Each object is listed once and so gets one message per step, however many particles hit it;
  // events_ keeps every hit.
  if (std::find(hits.begin(), hits.end(), Ref<GameObject>(&other)) == hits.end()) hits.emplace_back(&other);
  // If the hit has no normal, the particle is turned back along its path.
  glm::vec3 n = glm::length(hit->normal) > 0 ? glm::normalize(hit->normal) : -path / len;
  glm::vec3 v = p.velocity;
  // Mirrors the velocity at the surface, then scales all of it, sideways motion included. With v =
  // (3, -4, 0), n = (0, 1, 0) and bounce 0.5 the result is (1.5, 2, 0); bounce 0 stops the
  // particle.
  p.velocity = (v - 2.0f * glm::dot(v, n) * n) * std::clamp(collision.bounce, 0.0f, 1.0f);
  // Lifts the particle slightly off the surface so that the next ray does not start on it.
  p.position = hit->point + n * 1e-3f;
  // The loss is a share of the full lifetime, not of what remains: 0.25 of 4 seconds adds 1 second
  // of age.
  p.age += p.lifetime * std::clamp(collision.lifetimeLoss, 0.0f, 1.0f);
}

void ParticleSystem::sendMessages(const std::vector<Ref<GameObject>>& hits) {
  Ref<GameObject> self(&gameObject());
  for (auto& h : hits) {
    // Handlers may deactivate or destroy either side.
    auto deliver = [](GameObject* to, GameObject* about) {
      if (!to || !about || !to->activeInHierarchy()) return;
      // Iterates over a copy, because a handler may change the component list.
      std::vector<Ref<Component>> cs;
      for (auto& c : to->components()) cs.emplace_back(c.get());
      for (auto& c : cs)
        if (Component* comp = c.get(); comp && to->activeInHierarchy()) comp->onParticleCollision(*about);
    };
    // This object's components hear about the collision first, then those of the object hit. Both
    // Refs are read again for each call, so a side that has gone ends the exchange.
    deliver(self.get(), h.get());
    deliver(h.get(), self.get());
  }
}

// ---- lifecycle ------------------------------------------------------------------------------------

void ParticleSystem::onEnable() {
  ParticleSystemManager& m = ParticleSystemManager::of(world());
  // The slot is this system's index in the manager's list, and the two must change together.
  listSlot_ = int(m.systems_.size());
  m.systems_.emplace_back(this);
  if (playOnAwake) {
    // Disabling leaves these flags as they were, so without the reset play() could merely resume
    // or return early.
    playing_ = false;
    paused_ = false;
    play();
  }
}

void ParticleSystem::onDisable() {
  // The slot is emptied rather than erased, because this can run from a collision handler while
  // lateFrame() walks the list by index. The manager closes the gap afterwards.
  if (auto* m = world().service<ParticleSystemManager>())
    if (listSlot_ >= 0 && listSlot_ < int(m->systems_.size()) && m->systems_[listSlot_] == this)
      m->systems_[listSlot_].reset();
  listSlot_ = -1;
  particles_.clear();
  events_.clear();
}

// ---- the manager ----------------------------------------------------------------------------------

ParticleSystemManager& ParticleSystemManager::of(World& w) {
  if (auto* m = w.service<ParticleSystemManager>()) return *m;
  auto m = std::make_shared<ParticleSystemManager>();
  w.provide<ParticleSystemManager>(m);
  // Done only on creation, so the manager is added to the world's systems once.
  w.addSystem(m);
  return *m;
}

std::vector<ParticleSystem*> ParticleSystemManager::systems() const {
  std::vector<ParticleSystem*> out;
  for (auto& s : systems_)
    if (s) out.push_back(s.get());
  return out;
}

void ParticleSystemManager::lateFrame(World& w) {
  const float game = w.time().deltaTime, real = w.time().unscaledDeltaTime;
  // Systems enabled by a handler during the loop are appended past n and are first simulated next
  // frame. Access goes by index because such an append may reallocate the vector.
  const std::size_t n = systems_.size();
  for (std::size_t i = 0; i < n && i < systems_.size(); ++i) {
    ParticleSystem* s = systems_[i].get();
    if (!s || !s->isActiveAndEnabled()) continue;
    s->simulate(s->useUnscaledTime ? real : game);
  }
  std::size_t out = 0;
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    ParticleSystem* s = systems_[i].get();
    // Keeps an entry only if its system still claims this slot, which drops emptied entries and
    // outdated ones.
    if (!s || s->listSlot_ != int(i)) continue;
    // Survivors slide down in order and learn their new index: with the middle of three slots
    // empty, the system in slot 2 moves to slot 1. onDisable() depends on this number to find its
    // entry.
    s->listSlot_ = int(out);
    systems_[out++] = systems_[i];
  }
  systems_.resize(out);
  // Billboards for the renderer.
  DrawList* list = nullptr;
  // Runs after all simulation and compaction, so it also draws bursts from systems enabled during
  // this frame.
  for (auto& r : systems_) {
    ParticleSystem* s = r.get();
    if (!s || s->particles_.empty()) continue;
    if (!list) list = &DrawList::of(w);
    for (auto& p : s->particles_) {
      DrawList::Billboard b;
      b.position = p.position;
      b.size = glm::vec2(p.size);
      b.color = p.color;
      b.sprite = s->sprite;
      list->billboard(b);
    }
  }
}

// ---- registration -----------------------------------------------------------------------------------

[[maybe_unused]] static const bool ftShapeKinds = registerEnum<ParticleShapeKind>(
    {{"Point", 0}, {"Sphere", 1}, {"Hemisphere", 2}, {"Cone", 3}, {"Box", 4}});
// These numbers are written by hand and must follow the enumerators if their order changes.
[[maybe_unused]] static const bool ftSpaces = registerEnum<ParticleSpace>({{"World", 0}, {"Local", 1}});

FT_RECORD(ParticleBurst) {
  t.field("time", &ParticleBurst::time);
  t.field("count", &ParticleBurst::count);
}
FT_RECORD(ParticleEmission) {
  t.field("enabled", &ParticleEmission::enabled);
  t.field("rateOverTime", &ParticleEmission::rateOverTime);
  t.field("bursts", &ParticleEmission::bursts);
}
FT_RECORD(ParticleShape) {
  t.field("shape", &ParticleShape::shape);
  t.field("angle", &ParticleShape::angle);
  t.field("radius", &ParticleShape::radius);
  t.field("boxSize", &ParticleShape::boxSize);
}
FT_RECORD(ParticleCollision) {
  t.field("enabled", &ParticleCollision::enabled);
  t.field("collidesWith", &ParticleCollision::collidesWith);
  t.field("collideWithTriggers", &ParticleCollision::collideWithTriggers);
  t.field("bounce", &ParticleCollision::bounce);
  t.field("lifetimeLoss", &ParticleCollision::lifetimeLoss);
  t.field("sendCollisionMessages", &ParticleCollision::sendCollisionMessages);
}

FT_COMPONENT(ParticleSystem) {
  t.field("playOnAwake", &ParticleSystem::playOnAwake);
  t.field("looping", &ParticleSystem::looping);
  t.field("duration", &ParticleSystem::duration);
  t.field("startDelay", &ParticleSystem::startDelay);
  t.field("startLifetime", &ParticleSystem::startLifetime);
  t.field("startLifetimeRandom", &ParticleSystem::startLifetimeRandom);
  t.field("startSpeed", &ParticleSystem::startSpeed);
  t.field("startSpeedRandom", &ParticleSystem::startSpeedRandom);
  t.field("startSize", &ParticleSystem::startSize);
  t.field("startColor", &ParticleSystem::startColor);
  t.field("fadeOut", &ParticleSystem::fadeOut);
  t.field("gravityModifier", &ParticleSystem::gravityModifier);
  t.field("maxParticles", &ParticleSystem::maxParticles);
  t.field("simulationSpace", &ParticleSystem::simulationSpace);
  t.field("simulationSpeed", &ParticleSystem::simulationSpeed);
  t.field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
  t.field("randomSeed", &ParticleSystem::randomSeed);
  t.field("sprite", &ParticleSystem::sprite);
  t.field("emission", &ParticleSystem::emission);
  t.field("shape", &ParticleSystem::shape);
  t.field("collision", &ParticleSystem::collision);
  t.method("play", &ParticleSystem::play);
  // stop is overloaded, so the cast is needed to choose the version without arguments, which keeps
  // the live particles.
  t.method("stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::stop));
  t.method("stopAndClear", &ParticleSystem::stopAndClear);
  t.method("pause", &ParticleSystem::pause);
  t.method("clear", &ParticleSystem::clear);
  t.method("emit", &ParticleSystem::emit);
  t.method("isPlaying", &ParticleSystem::isPlaying);
  t.template property<int>(
      "particleCount", [](const ParticleSystem& s) { return int(s.particleCount()); }, nullptr);
}

}  // namespace ft
