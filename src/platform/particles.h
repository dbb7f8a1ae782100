// Particle systems: emitters of short-lived points drawn as camera-facing billboards.
//
//   {"type": "ParticleSystem", "looping": false, "duration": 1, "startLifetime": 0.8, "startSpeed": 6,
//    "startSize": 0.3, "startColor": [1, 0.8, 0.1, 1], "gravityModifier": 1,
//    "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 30}]},
//    "shape": {"shape": "Sphere", "radius": 0.2},
//    "collision": {"enabled": true, "collidesWith": ["Default", "enemy"], "bounce": 0.3}}
//
// Time: a system advances in the frame's late phase on game time (it freezes at time scale 0 but is
// still drawn), or on real time with useUnscaledTime. Each frame it pushes one billboard per live
// particle into the world's draw list.
//
// Playing: play() starts emitting from the start of the duration (a paused system goes on where it
// was; a playing one is left alone). stop() ends emitting and lets the live particles run out;
// stop(true) also removes them. A non-looping system stops by itself when its duration is over and
// its last particle has died. isPlaying() is true from play() until then (or until stop()).
// Emission: `rateOverTime` particles per second, plus bursts at times within each pass of the
// duration. A system whose object is deactivated loses its particles; with playOnAwake it plays
// again when the object comes back.
//
// Space: particles live in world space; with simulationSpace Local they move along with the
// emitter's transform.
//
// Collisions (collision.enabled): each particle's path over a frame is tested against the physics
// colliders of the `collidesWith` layers (triggers only with collideWithTriggers). A particle that
// hits bounces off (bounce 0..1) and loses `lifetimeLoss` of its lifetime (1: dies on impact). Once
// per frame and hit object, with sendCollisionMessages, the components of the system's object get
// onParticleCollision(hit object) and the components of the hit object get
// onParticleCollision(system's object); collisionEvents() lists the hits of the last frame.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft {

enum class ParticleShapeKind { Point, Sphere, Hemisphere, Cone, Box };
enum class ParticleSpace { World, Local };

struct ParticleBurst {
  float time = 0;  // seconds into each pass of the duration
  int count = 10;
};

struct ParticleEmission {
  bool enabled = true;
  float rateOverTime = 10;  // particles per second
  std::vector<ParticleBurst> bursts;
};

// Where particles are born and which way they fly, in the emitter's axes (+Z is forward).
struct ParticleShape {
  ParticleShapeKind shape = ParticleShapeKind::Cone;
  float angle = 25;  // Cone: the half angle in degrees
  float radius = 1;  // Sphere, Hemisphere, Cone (its base)
  glm::vec3 boxSize{1.0f};
};

struct ParticleCollision {
  bool enabled = false;
  LayerMask collidesWith;
  bool collideWithTriggers = false;
  float bounce = 0.5f;     // 0: stops dead, 1: full rebound
  float lifetimeLoss = 0;  // fraction of the lifetime lost per hit
  bool sendCollisionMessages = true;
};

struct Particle {
  glm::vec3 position{0.0f};  // world
  glm::vec3 velocity{0.0f};  // world, metres per second
  float size = 1;
  glm::vec4 color{1.0f};
  float age = 0;
  float lifetime = 1;
};

struct ParticleCollisionEvent {
  Ref<GameObject> other;
  glm::vec3 intersection{0.0f};
  glm::vec3 normal{0.0f};
  glm::vec3 velocity{0.0f};  // of the particle before the hit
};

class ParticleSystem final : public Component {
 public:
  bool playOnAwake = true;
  bool looping = true;
  float duration = 5;
  float startDelay = 0;
  float startLifetime = 2;
  float startLifetimeRandom = 0;  // up to this much is added at random
  float startSpeed = 5;
  float startSpeedRandom = 0;
  float startSize = 0.5f;
  glm::vec4 startColor{1.0f};
  bool fadeOut = true;        // alpha falls to 0 over each particle's life
  float gravityModifier = 0;  // times the physics gravity
  int maxParticles = 1000;
  ParticleSpace simulationSpace = ParticleSpace::World;
  float simulationSpeed = 1;
  bool useUnscaledTime = false;
  int randomSeed = 0;              // 0: a seed of its own per system
  const Sprite* sprite = nullptr;  // the picture of each billboard (none: a soft square)
  ParticleEmission emission;
  ParticleShape shape;
  ParticleCollision collision;

  void play();
  void stop();
  void stopAndClear() { stop(true); }
  void stop(bool clear);
  void pause();
  void clear();
  // Emits `count` particles now (whether playing or not).
  void emit(int count);
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const { return emitting_; }
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  // Seconds into the current pass of the duration.
  float time() const { return time_; }
  std::size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  const std::vector<ParticleCollisionEvent>& collisionEvents() const { return events_; }

  // Advances by `seconds` (the particle system manager calls it every frame).
  void simulate(float seconds);

  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class ParticleSystemManager;
  void spawn(int count);
  void collide(Particle& p, glm::vec3 from, std::vector<Ref<GameObject>>& hits);
  void sendMessages(const std::vector<Ref<GameObject>>& hits);

  std::vector<Particle> particles_;
  std::vector<ParticleCollisionEvent> events_;
  std::mt19937 rng_;
  bool playing_ = false, paused_ = false, emitting_ = false;
  float time_ = 0;  // into the current pass (the delay counts before the first)
  float delayLeft_ = 0;
  float emitCarry_ = 0;  // fractional particles owed by the rate
  glm::mat4 lastMatrix_{1.0f};
  int listSlot_ = -1;
};

// Steps the particle systems of a world and draws them. Made on first use.
class ParticleSystemManager final : public System {
 public:
  int order() const override { return SystemOrder::Particles; }
  void lateFrame(World& w) override;
  // The enabled systems of the world.
  std::vector<ParticleSystem*> systems() const;
  static ParticleSystemManager& of(World& w);

 private:
  friend class ParticleSystem;
  std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace ft
