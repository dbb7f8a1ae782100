// The vehicle and walker sound kits (platform/sound_kits.h).
#include "platform/sound_kits.h"

#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/vehicles.h"
#include "platform/world.h"

namespace ft {

// ---- VehicleSounds ---------------------------------------------------------------------------

float VehicleSounds::enginePitch(float speedShare, float throttle) const {
  // Zero or negative gears count as one, which also keeps the index below from going negative.
  const int n = std::max(1, gears);
  const float share = std::clamp(speedShare, 0.0f, 1.0f) * float(n);
  // At full speed the share equals n, one past the last gear, hence the cap. With 4 gears, half
  // speed gives share 2, gear 2, within 0 and rev 0.4; full speed gives gear 3, within 1 and rev
  // 1.
  const int gear = std::min(n - 1, int(share));
  const float within = std::clamp(share - float(gear), 0.0f, 1.0f);
  // First gear pulls away from idle; after a change the engine drops to about 40% of its range.
  const float rev = gear == 0 ? within : 0.4f + 0.6f * within;
  // Throttle comes on top of the revs, so the result can exceed topPitch.
  return idlePitch + (topPitch - idlePitch) * rev + throttlePitch * std::clamp(throttle, 0.0f, 1.0f);
}

void VehicleSounds::release() {
  // The old pitch is put back only if one was written, which a pitchNow_ of 0 or more shows.
  if (AudioSource* d = driving_.get(); d && pitchNow_ >= 0) d->pitch = pitchBefore_;
  driving_ = {};
  pitchNow_ = -1;
}

void VehicleSounds::onDisable() {
  release();
  if (AudioSource* s = skid.get(); s && s->isPlaying()) s->stop();
}

void VehicleSounds::lateUpdate() {
  auto* car = gameObject().getComponent<CarController>();
  const bool driven = car && car->engineRunning && !car->frozen();
  const float dt = std::max(0.0f, world().time().deltaTime);

  AudioSource* e = engine.get();
  // When engineClip is set, the source is left alone while it holds a different clip.
  const bool engineClipOn = e && e->clip && (!engineClip || e->clip == engineClip);
  // Comes before a new source is taken, so the former one gets its own pitch back before
  // pitchBefore_ is overwritten.
  if (!driven || !engineClipOn || e != driving_.get()) release();
  if (driven && engineClipOn) {
    if (!driving_.get()) {
      driving_ = e;
      pitchBefore_ = e->pitch;
    }
    // Reversing revs the engine too, and the floor of 1 avoids dividing by a zero maxspeed.
    const float share = std::abs(car->speed()) / std::max(1.0f, car->maxspeed);
    // The first frame after release() takes the target at once. Later frames close dt * 8 of the
    // gap: 16% at 0.02 s, all of it from 0.125 s.
    const float target = enginePitch(share, std::abs(car->throttle()));
    // An engine takes a moment to rev up or down (a quarter second to close most of the gap).
    pitchNow_ = pitchNow_ < 0 ? target : pitchNow_ + (target - pitchNow_) * std::min(1.0f, dt * 8.0f);
    e->pitch = std::clamp(pitchNow_, 0.0f, 3.0f);
  }

  if (AudioSource* s = skid.get()) {
    const float slide = driven ? car->skid() : 0.0f;
    const bool on = slide > skidFrom && std::abs(car->speed()) > 3.0f;
    if (on) {
      // Full volume is reached halfway between skidFrom and 1. With skidFrom 0.2 and skidVolume 1,
      // a slide of 0.4 gives 0.2 / 0.8 * 2 = 0.5.
      s->volume =
          std::clamp(skidVolume * (slide - skidFrom) / std::max(0.05f, 1.0f - skidFrom) * 2.0f, 0.0f, 1.0f);
      s->loop = true;
      // play() restarts the clip, so it is called only when the source is silent.
      if (!s->isPlaying() && s->clip) s->play();
    } else if (s->isPlaying()) {
      s->stop();
    }
  }
}

FT_COMPONENT(VehicleSounds) {
  t.field("engine", &VehicleSounds::engine);
  t.field("engineClip", &VehicleSounds::engineClip);
  t.field("idlePitch", &VehicleSounds::idlePitch);
  t.field("topPitch", &VehicleSounds::topPitch);
  t.field("gears", &VehicleSounds::gears);
  t.field("throttlePitch", &VehicleSounds::throttlePitch);
  t.field("skid", &VehicleSounds::skid);
  t.field("skidFrom", &VehicleSounds::skidFrom);
  t.field("skidVolume", &VehicleSounds::skidVolume);
}

// ---- Footsteps ---------------------------------------------------------------------------------

void Footsteps::lateUpdate() {
  const glm::vec3 now = transform().position();
  if (!started_) {
    started_ = true;
    last_ = now;
    return;
  }
  glm::vec3 moved = now - last_;
  // Updated before the early returns, so distance covered in the air or by a jump is not added
  // later.
  last_ = now;
  moved.y = 0;
  const float dt = world().time().deltaTime;
  const float d = glm::length(moved);
  auto* cc = gameObject().getComponent<CharacterController>();
  const bool grounded = !cc || cc->isGrounded();
  // Standing, in the air, or placed somewhere (a jump of metres in a frame) is no walking.
  if (dt <= 0 || !grounded || d < minSpeed * dt || d > 2.0f) return;
  walked_ += d;
  if (walked_ < std::max(0.05f, stride)) return;
  // The remainder carries over to keep steps evenly spaced: with a stride of 1.5, 1.6 walked
  // leaves 0.1.
  walked_ = std::fmod(walked_, std::max(0.05f, stride));
  AudioSource* s = source ? source.get() : gameObject().getComponent<AudioSource>();
  if (!s || !clip) return;
  // Left and right feet sound a little apart.
  s->pitch = steps_ % 2 ? 0.94f : 1.04f;
  s->playOneShot(clip, std::clamp(volume, 0.0f, 1.0f));
  ++steps_;
}

FT_COMPONENT(Footsteps) {
  t.field("source", &Footsteps::source);
  t.field("clip", &Footsteps::clip);
  t.field("stride", &Footsteps::stride);
  t.field("volume", &Footsteps::volume);
  t.field("minSpeed", &Footsteps::minSpeed);
  t.property<int>(
      "steps", [](const Footsteps& f) { return f.steps(); }, nullptr);
}

}  // namespace ft
