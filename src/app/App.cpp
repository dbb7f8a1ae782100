// The program: command line, start-up checks, services and systems, and the frame loop.
#include "app/App.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>

#include "app/HeadlessDevice.h"
#include "engine/audio/recording_backend.h"
#include "engine/device/DesktopDevice.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/sdk/AdServices.h"
#include "engine/sdk/DesktopAnalytics.h"
#include "engine/store/DataDir.h"
#include "engine/store/SqliteStore.h"
#include "game/core/gameController.h"
#include "game/core/playerPrefz.h"
#include "game/core/statics_.h"
#include "platform/analytics.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/pack.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft::app {

namespace {

namespace fs = std::filesystem;

constexpr int kExitFailed = 1;   // a script failed, or the game threw while running
constexpr int kExitRefused = 2;  // a bad command line or a pack that cannot start

struct Options {
  std::string pack = "farm";
  std::optional<fs::path> dataDir;
  bool headless = false;
  std::optional<fs::path> script;
  std::optional<int> frames;
  bool windowed = false;
  bool fullscreen = false;
  std::optional<fs::path> screenshot;
  bool validate = false;
  std::string scene;                  // the scene to start in (build index or name); empty: build index 0
  std::optional<int> level;           // a level of level mode to start in, through the start-up scene
  int width = 0, height = 0;          // --size: the window's (or the headless screen's) pixels; 0: default
  std::optional<std::uint64_t> seed;  // --seed: where the random choices start
};

// A command line error that the caller reports as one line with exit code 2.
struct Refused {
  std::string message;
};

bool isPlainName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  return true;
}

std::atomic<bool> g_interrupted{false};
extern "C" void onSignal(int) {
  g_interrupted = true;
}

// Holds a run to 60 frames per second of wall-clock time.
class Pacer {
 public:
  void wait() {
    using namespace std::chrono;
    next_ += duration_cast<steady_clock::duration>(duration<double>(ScriptRunner::kFrameSeconds));
    auto now = steady_clock::now();
    if (next_ + milliseconds(250) < now)
      next_ = now;  // far behind (a stall): start afresh
    else
      std::this_thread::sleep_until(next_);
  }

 private:
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

// The build index of --scene: a number or a scene's name from the pack's list.
int startScene(const ProjectSettings& settings, const std::string& scene) {
  if (scene.empty()) return 0;
  int index = settings.sceneIndex(scene);
  if (index < 0) {
    int n = 0;
    auto [p, ec] = std::from_chars(scene.data(), scene.data() + scene.size(), n);
    if (ec == std::errc() && p == scene.data() + scene.size()) index = n;
  }
  if (index < 0 || index >= int(settings.scenes.size()))
    throw Refused{"--scene '" + scene + "' is not a scene of the pack (a build index or a name of its list)"};
  return index;
}

// A pack that lists no scene cannot start: the line names project.json and its "scenes" entry.
void requireFirstScene(const Pack& pack) {
  if (!pack.settings.scenes.empty()) return;
  fs::path file = pack.settings.root / "project.json";
  ParsedJson src = parseJsonFile(file);
  int line = src.value.contains("scenes") ? src.lineOf("/scenes") : 0;
  throw LoadError(file.string(), line, "", "scenes",
                  "the pack lists no scenes (build index 0 starts the game)");
}

// A pack whose project.json has no scene list at all is a base that other packs build on: it is
// checked (its prefabs in its own settings) but never started. An empty list is a mistake.
bool isBasePack(const Pack& pack) {
  if (!pack.settings.scenes.empty()) return false;
  ParsedJson src = parseJsonFile(pack.settings.root / "project.json");
  return !src.value.contains("scenes");
}

// --level N: the start-up scene runs its first frame, in which the services it keeps across loads
// (ads, analytics, configuration) start as on any start; then level N is picked as the level grid picks one
// (the first-run set-up, level mode, N stored as the current level) and the gameplay scene opens on it.
// Nothing is unlocked: passing the level unlocks the next one by the game's own rule. A level the pack does
// not have is refused and the stored current level is put back.
void startLevel(World& world, int level) {
  world.frame(ScriptRunner::kFrameSeconds);
  game::playerPrefz::onceInADevice();
  const int before = game::playerPrefz::getCurrentLevel(1);
  game::statics_::MODE = 1;
  game::playerPrefz::setCurrentLevel(1, level);
  world.loadSceneImmediately(game::statics_::scene_number_gamePlay);
  auto* controller = game::gameController::instance.get();
  const int count = controller ? controller->levelCount() : 0;
  if (level > count) {
    game::playerPrefz::setCurrentLevel(1, before);
    throw Refused{"--level " + std::to_string(level) + ": the pack's gameplay scene has " +
                  std::to_string(count) + " levels"};
  }
}

int runGame(const Options& opt, const WindowRunner& window) {
  if (!isPlainName(opt.pack))
    throw Refused{"--pack '" + opt.pack + "' is not a plain pack name (letters, digits, '-' and '_')"};
  if (opt.screenshot && !window)
    throw Refused{"--screenshot needs the window build; this build has no window backend"};
  if (opt.screenshot && opt.headless) throw Refused{"--screenshot draws in a window; leave out --headless"};
  // The window build's loop plays at real-time pace and never reads a script: refused, not ignored.
  if (opt.script && !opt.headless && window)
    throw Refused{"--script runs without a window, in frames of exactly 1/60 s: add --headless"};
  if (opt.dataDir && opt.dataDir->empty())
    throw Refused{"--data-dir is empty (that would write into the working folder); give a folder"};
  if (opt.script && !fs::is_regular_file(*opt.script))
    throw Refused{"--script: cannot read '" + opt.script->string() + "'"};

  // Start-up: a malformed file refuses the pack with one line naming it (LoadError).
  fs::path dir = contentRoot() / opt.pack;
  std::shared_ptr<Pack> pack = Pack::load(dir);
  Pack::validate(pack);
  if (opt.validate && isBasePack(*pack)) {
    auto prefabs = pack->assets.find(Prefab::assetKind);
    std::cout << "pack '" << opt.pack << "' is valid (a base pack, "
              << (prefabs == pack->assets.end() ? 0 : prefabs->second.size()) << " prefabs)" << std::endl;
    return 0;
  }
  requireFirstScene(*pack);
  const int firstScene = startScene(pack->settings, opt.scene);
  if (opt.validate) {
    std::cout << "pack '" << opt.pack << "' is valid (" << pack->settings.scenes.size() << " scenes)"
              << std::endl;
    return 0;
  }

  const bool windowed = !opt.headless;
  // The random choices (traffic, pedestrians, coins) start from a fixed point in a headless run, so
  // that a script plays the same run every time, and from --seed in either kind of run.
  constexpr std::uint64_t kHeadlessSeed = 1;
  setRandomSeedStart(opt.seed   ? opt.seed
                     : windowed ? std::nullopt
                                : std::optional<std::uint64_t>(kHeadlessSeed));
  if (windowed && !window)
    log::info("this build has no window backend: running without a window at 60 frames per second");

  fs::path storeFile;
  try {
    storeFile = packStoreFile(opt.pack, opt.dataDir);
  } catch (const std::exception& e) {
    throw Refused{std::string("no data folder for the pack: ") + e.what() + " (use --data-dir)"};
  }

  World world(pack);
  if (opt.width > 0) Screen::set(world, opt.width, opt.height);  // the window sets it again when it opens
  auto store = std::shared_ptr<Store>(SqliteStore::open(storeFile));
  world.provide<Store>(store);
  NavMesh::setCacheFolder(storeFile.parent_path() / "navmesh");  // built meshes, for the next run
  const std::string identifier = pack->settings.value("identifier", "org.fieldtown." + opt.pack);
  if (windowed) {
    auto device = std::make_shared<DesktopDevice>(identifier, FT_VERSION,
                                                  [&world] { return world.time().unscaledTime; });
    // Reachability is tried against the pack's probe address, else the configuration service.
    std::string probe = pack->settings.value("reachabilityProbe");
    if (probe.empty()) probe = pack->settings.value("remoteConfigUrl");
    device->setReachabilityProbe(probe);
    world.provide<Device>(std::shared_ptr<Device>(device));
  } else {
    auto device = std::make_shared<HeadlessDevice>();
    device->setApplicationIdentifier(identifier);
    device->setVersion(FT_VERSION);
    world.provide<Device>(std::shared_ptr<Device>(device));
  }
  // Analytics: a local event log (and, when the pack names an endpoint, posted batches) in normal
  // runs; headless runs record the events in memory for the scripts' `expect event`.
  if (windowed) {
    DesktopAnalytics::Options analytics;
    analytics.logFile = storeFile.parent_path() / "analytics.log";
    analytics.endpoint = pack->settings.value("analyticsEndpoint");
    analytics.identifier = identifier;
    analytics.version = FT_VERSION;
    analytics.clock = [&world] { return world.time().unscaledTime; };
    world.provide<AnalyticsSdk>(std::make_shared<DesktopAnalytics>(std::move(analytics)));
  } else {
    world.provide<AnalyticsSdk>(std::make_shared<RecordingAnalytics>());
  }
  // The ad networks and the remote configuration (simulated networks in the window build).
  installAdServices(world, store, windowed);
  try {
    installUI(world);
  } catch (const DecodeError& e) {
    fs::path file = pack->settings.root / "project.json";
    ParsedJson src = parseJsonFile(file);
    throw LoadError(file.string(), src.lineOf("/settings/input"), "", "settings", e.what());
  }
  // The player's settings: the window build reads and writes the settings file; headless runs keep
  // them in memory (from the defaults), so a script never depends on, or changes, the player's file.
  {
    auto settings = std::make_shared<SettingsFile>(windowed ? SettingsFile::defaultFile() : fs::path{});
    if (std::string error = settings->load(); !error.empty()) log::error("{}", error);
    world.provide<SettingsFile>(settings);
    Settings::applyBindings(world);
  }
  std::shared_ptr<RecordingAudioBackend> recordedAudio;
  if (windowed) {
    installAudio(world);  // silent until the window build brings a sound device
  } else {
    recordedAudio = std::make_shared<RecordingAudioBackend>();
    installAudio(world, recordedAudio);
  }
  // The engine systems are there from the first frame, before any scene object asks for one.
  installPhysics(world);
  installNavigation(world);
  AnimationSystem::of(world);
  TweenSystem::of(world);
  ParticleSystemManager::of(world);
  world.loadSceneImmediately(firstScene);
  if (opt.level) startLevel(world, *opt.level);

  if (windowed && window) {
    WindowRequest req;
    if (opt.fullscreen) req.fullscreen = true;
    if (opt.windowed) req.fullscreen = false;
    req.frames = opt.frames;
    req.width = opt.width;
    req.height = opt.height;
    req.screenshot = opt.screenshot;
    req.screenshotDir = storeFile.parent_path().parent_path() / "screenshots";
    return window(world, req);
  }

  // The frame loop. Headless runs of a script or a frame count run as fast as they can.
  const bool paced = windowed || (!opt.script && !opt.frames);
  Pacer pacer;
  uint64_t frames = 0;
  auto afterFrame = [&] {
    ++frames;
    // A long run would otherwise keep every backend call; the live voices stay.
    if (recordedAudio && frames % 600 == 0) recordedAudio->clearCalls();
    if (paced) pacer.wait();
  };
  int code = 0;
  try {
    if (opt.script) {
      ScriptRunner runner(world);
      runner.setFrameHook(afterFrame);
      if (runner.runFile(*opt.script)) {
        log::info("script {} passed ({} frames)", opt.script->string(), runner.framesRun());
      } else {
        std::cerr << log::oneLine(runner.error()) << std::endl;
        code = kExitFailed;
      }
    } else if (opt.frames) {
      for (int i = 0; i < *opt.frames && !world.device().quitRequested(); ++i) {
        world.frame(ScriptRunner::kFrameSeconds);
        afterFrame();
      }
    } else {
      // Interactive: until the game quits (or the terminal interrupts), at real-time pace.
      std::signal(SIGINT, onSignal);
      std::signal(SIGTERM, onSignal);
      while (!world.device().quitRequested() && !g_interrupted) {
        world.frame(ScriptRunner::kFrameSeconds);
        afterFrame();
      }
    }
    world.applicationQuit();
  } catch (const std::exception& e) {
    std::cerr << "fieldtown: the game stopped at frame " << world.time().frameCount << ": "
              << log::oneLine(e.what()) << std::endl;
    return kExitFailed;
  }
  return code;
}

}  // namespace

int run(int argc, char** argv, const WindowRunner& window) {
  Options opt;
  CLI::App cli{"Fieldtown: a driving and mission game.", "fieldtown"};
  cli.set_version_flag("--version", std::string("fieldtown ") + FT_VERSION, "Print the version and exit");
  cli.add_option("--pack", opt.pack, "The game pack to run (a folder of the content root)")
      ->capture_default_str();
  std::string dataDir;
  auto* dataDirOpt = cli.add_option("--data-dir", dataDir, "Keep saved data under this folder");
  auto* headless = cli.add_flag("--headless", opt.headless, "Run without a window, frames of exactly 1/60 s");
  std::string script, screenshot;
  auto* scriptOpt =
      cli.add_option("--script", script, "Run a test script (see docs/scripting.md); exit 0 if it passes");
  int frames = 0;
  auto* framesOpt =
      cli.add_option("--frames", frames, "Run this many frames, then exit")->check(CLI::NonNegativeNumber);
  auto* windowedOpt =
      cli.add_flag("--windowed", opt.windowed, "Run in a window, whatever the saved display setting");
  auto* fullscreenOpt =
      cli.add_flag("--fullscreen", opt.fullscreen, "Run full screen, whatever the saved display setting");
  auto* screenshotOpt =
      cli.add_option("--screenshot", screenshot, "Save a picture of the last frame (with --frames)");
  cli.add_option("--scene", opt.scene,
                 "Start in this scene (build index or name) instead of the first one, for development");
  int level = 0;
  auto* levelOpt =
      cli.add_option("--level", level,
                     "Start level N of the pack's level mode directly, as if picked in the level grid "
                     "(nothing is unlocked by it)")
          ->check(CLI::PositiveNumber);
  std::string size;
  auto* sizeOpt = cli.add_option("--size", size,
                                 "The window's size in pixels, WIDTHxHEIGHT such as 720x1280 (headless: the "
                                 "screen's)");
  std::uint64_t seed = 0;
  auto* seedOpt =
      cli.add_option("--seed", seed,
                     "Start the game's random choices (traffic, pedestrians, coins) here: the same "
                     "seed plays the same run (headless runs start from 1 without it)");
  cli.add_flag("--validate", opt.validate,
               "Only check every file of the pack; exit 0 if it is valid, else 2");
  windowedOpt->excludes(fullscreenOpt);
  headless->excludes(windowedOpt)->excludes(fullscreenOpt);
  scriptOpt->excludes(framesOpt)->excludes(screenshotOpt);
  screenshotOpt->needs(framesOpt);
  levelOpt->excludes("--scene");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = cli.exit(e);  // help and version: stdout, exit 0; errors: stderr
    return code == 0 ? 0 : kExitRefused;
  }
  if (dataDirOpt->count()) opt.dataDir = fs::path(dataDir);
  if (scriptOpt->count()) opt.script = fs::path(script);
  if (framesOpt->count()) opt.frames = frames;
  if (levelOpt->count()) opt.level = level;
  if (seedOpt->count()) opt.seed = seed;
  if (screenshotOpt->count()) opt.screenshot = fs::path(screenshot);

  try {
    if (sizeOpt->count()) {
      char x = 0, extra = 0;
      if (std::sscanf(size.c_str(), "%d%c%d%c", &opt.width, &x, &opt.height, &extra) != 3 || x != 'x' ||
          opt.width <= 0 || opt.height <= 0 || opt.width > 8192 || opt.height > 8192)
        throw Refused{"--size '" + size + "': expected WIDTHxHEIGHT in pixels (1 to 8192), such as 720x1280"};
    }
    return runGame(opt, window);
  } catch (const LoadError& e) {
    std::cerr << log::oneLine(e.what()) << std::endl;
    return kExitRefused;
  } catch (const Refused& r) {
    std::cerr << "fieldtown: " << log::oneLine(r.message) << std::endl;
    return kExitRefused;
  } catch (const std::exception& e) {
    std::cerr << "fieldtown: cannot start: " << log::oneLine(e.what()) << std::endl;
    return kExitRefused;
  } catch (...) {
    std::cerr << "fieldtown: cannot start: an unknown error" << std::endl;
    return kExitRefused;
  }
}

}  // namespace ft::app
