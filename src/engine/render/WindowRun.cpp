/*
 * Runs a prepared world in a window until something ends the loop, then takes the inspector, GL
 * and sound objects down. Each turn pumps events, reacts to focus changes, advances the world by
 * one frame, saves a picture if one is due, swaps, and sleeps until the next frame. `last`
 * measures game time and `next` paces the loop; a run with a fixed number of frames depends on
 * neither. The window is opened before the renderer is made, since the renderer's GL objects need
 * its context, and it is still open when shutdown() releases them.
 */
#include "engine/render/WindowRun.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string_view>
#include <thread>

#include <fmt/format.h>

#include "engine/debug/FrameStats.h"
#ifdef FT_INSPECTOR
#include "engine/debug/DebugView.h"
#endif
#include "engine/render/OpenAlBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/render_model/display_settings.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace ft::render {

// Uses local time. The milliseconds keep pictures taken within the same second apart; they are
// padded to three digits, so 7 ms ends in "-007.png".
std::filesystem::path screenshotName() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return fmt::format("fieldtown-{}-{:03d}.png", buf, ms);
}

int runWindow(World& world, const WindowRunOptions& opt) {
  // The player's settings file: the one the program loaded (and the game writes back), else read here.
  DisplaySettings display;
  // A settings file named in the options wins over the settings the world already holds.
  if (auto* player = world.service<SettingsFile>(); player && opt.settingsFile.empty()) {
    display = DisplaySettings::from(player->values());
  } else {
    std::string settingsError;
    std::filesystem::path settingsFile =
        opt.settingsFile.empty() ? DisplaySettings::defaultFile() : opt.settingsFile;
    display = DisplaySettings::load(settingsFile, &settingsError);
    if (!settingsError.empty()) log::error("{}", settingsError);
  }
  // The game may lower it on a weak device as its scenes start.
  RenderQuality::set(world, display.quality);

  WindowOptions wo;
  // An option that is set, to true or to false, beats the display settings.
  wo.fullscreen = opt.fullscreen.value_or(display.fullscreen);
  // Both sides must be positive; a width without a height is ignored and the defaults stay.
  if (opt.width > 0 && opt.height > 0) {
    wo.width = opt.width;
    wo.height = opt.height;
  }
  std::string error;
  auto window = Window::open(wo, error);
  if (!window) {
    std::cerr << "fieldtown: " << log::oneLine(error) << " (--headless runs without a window)" << std::endl;
    return 2;
  }
  log::info("window: {} driver, {}", window->driver(), window->glDescription());
  SdlInput::loadControllerMappings(world.settings().root, SettingsFile::defaultFile().parent_path());

  std::shared_ptr<Renderer> renderer;
  try {
    renderer = std::make_shared<Renderer>();
  } catch (const std::exception& e) {
    std::cerr << "fieldtown: the renderer cannot start: " << log::oneLine(e.what()) << std::endl;
    return 2;
  }
  // The world now shares the renderer and can hold it after this function returns and the window
  // is gone. That is why shutdown() frees the GL objects by an explicit call.
  world.addSystem(renderer);
  world.addSystem(std::make_shared<debug::FrameStatsOverlay>(display.showFrameStats));
#ifdef FT_INSPECTOR
  std::unique_ptr<debug::Inspector> inspector;
  try {
    inspector = std::make_unique<debug::Inspector>(window->sdlWindow(), window->glContext());
    // The lambda refers to the local `inspector`, so shutdown() clears the filter before it resets
    // the pointer.
    window->eventFilter = [&inspector](const SDL_Event& e) { return inspector && inspector->handleEvent(e); };
    // FT_INSPECTOR_OPEN=1 opens it at the start; =/Some/Path also selects that object.
    if (const char* o = std::getenv("FT_INSPECTOR_OPEN"); o && *o && std::string_view(o) != "0") {
      inspector->setOpen(true);
      if (*o == '/') inspector->select(world.findByPath(o));
    }
    log::info("inspector: F1 opens it");
  } catch (const std::exception& e) {
    // The game runs on without the inspector.
    log::error("inspector: {}", e.what());
  }
#endif
  AudioSystem& audio = AudioSystem::of(world);
  // Without a sound device the game runs on with no backend set here.
  if (auto al = OpenAlBackend::open()) {
    log::info("sound: {}", al->deviceName());
    audio.setBackend(al);
  }
  window->applyScreen(world);

  // Must run while `window` still exists, because the inspector and the renderer give back objects
  // of its GL context.
  auto shutdown = [&] {
#ifdef FT_INSPECTOR
    window->eventFilter = nullptr;
    inspector.reset();
#endif
    renderer->releaseGl();
    audio.setBackend(nullptr);
  };

  const bool fixedRun = opt.frames.has_value();
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  auto next = last;
  bool paused = false;
  int framesDone = 0;
  // Does nothing unless the state changes, so repeated focus events do not pause or resume the
  // world twice. Restarting `last` matters on resume: 30 s in the background would otherwise reach
  // world.frame() as a single step of 30 s.
  auto setPaused = [&](bool on) {
    if (on == paused) return;
    paused = on;
    world.applicationPause(on);
    audio.setPaused(on);
    if (!on) last = clock::now();  // the time in the background is not game time
  };

  try {
    while (true) {
      WindowEvents ev = window->pump(world);
      if (ev.quit) break;
      if (ev.focusLost) {
        // Keys and buttons released while another window has the focus are not reported here, so
        // whatever is held now would stay held.
        if (InputSystem* in = world.system<InputSystem>()) in->releaseAll();
        window->input().reset();
        if (ControlsSystem* c = world.system<ControlsSystem>()) c->clearGamepad();
        world.applicationFocus(false);
        // A fixed run keeps going without the focus; paused, it would wait for a focus event that
        // may not come.
        if (display.pauseOnFocusLoss && !fixedRun) setPaused(true);
      }
      // Handled after the loss, so a pump that found both leaves the game running.
      if (ev.focusGained) {
        world.applicationFocus(true);
        setPaused(false);
      }
      if (paused) {
        // Keep the last picture on screen and wait for the window to come back.
        renderer->render(world);
        window->swap();
        // A null event leaves whatever arrives in the queue for the next pump(). The limit of 100
        // ms means the picture is redrawn about ten times a second while paused.
        SDL_WaitEventTimeout(nullptr, 100);
        continue;
      }

      // A fixed run keeps this step however long drawing takes: 120 frames are two seconds of game
      // time.
      double dt = 1.0 / 60.0;
      auto now = clock::now();
      if (!fixedRun) dt = std::chrono::duration<double>(now - last).count();
      last = now;
      // Set on each frame and not just after a resize, so a changed dpi reaches the world too.
      window->applyScreen(world);
      world.frame(dt);
      ++framesDone;
#ifdef FT_INSPECTOR
      if (inspector) inspector->draw(world);
#endif

      glm::ivec2 size = window->drawableSize();
      // The pixels are read before the toast is raised, so the message is not in its own picture.
      if (ev.screenshot) {
        std::filesystem::path file = opt.screenshotDir / screenshotName();
        try {
          writePng(file, size, Renderer::readPixels(size));
          world.device().toast("Screenshot saved: " + file.string());
        } catch (const std::exception& e) {
          log::error("{}", e.what());
          world.device().toast("The screenshot could not be saved");
        }
      }
      const bool lastFrame = fixedRun && framesDone >= *opt.frames;
      if (lastFrame && opt.screenshot) {
        // Read before the swap: the back buffer's content is undefined after it.
        try {
          writePng(*opt.screenshot, size, Renderer::readPixels(size));
          log::info("saved {} ({}x{}, frame {})", opt.screenshot->string(), size.x, size.y, framesDone);
        } catch (const std::exception& e) {
          // A failed F12 picture costs the player a toast; a failed picture from the options ends
          // the run with exit code 2.
          std::cerr << "fieldtown: " << log::oneLine(e.what()) << std::endl;
          world.applicationQuit();
          shutdown();
          return 2;
        }
      }
      // The last frame of a `--frames` run is shown too.
      window->swap();
      if (lastFrame) log::info("{} frames drawn, {} shown", framesDone, window->swaps());
      if (lastFrame || world.device().quitRequested()) break;

      if (!fixedRun) {
        int fps = display.frameRateFor(world.time().targetFrameRate);
        // Steps from the previous due time, not from now, so a late wake-up does not add up: at 50
        // frames a second the step is 20 ms, and waking 3 ms late leaves 17 ms until the next
        // frame.
        next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
        // A frame late by up to 250 ms is caught up, as sleep_until() returns at once for a time
        // gone by. Beyond that, as after a long pause, the schedule restarts from now instead of
        // rushing through the missed frames.
        auto t = clock::now();
        if (next + std::chrono::milliseconds(250) < t)
          next = t;  // far behind (a stall): start afresh
        else
          std::this_thread::sleep_until(next);
      }
    }
    world.applicationQuit();
  } catch (const std::exception& e) {
    std::cerr << "fieldtown: the game stopped at frame " << world.time().frameCount << ": "
              << log::oneLine(e.what()) << std::endl;
    shutdown();
    return 1;
  }
  shutdown();
  return 0;
}

}  // namespace ft::render
