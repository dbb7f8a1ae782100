/*
 * Equips a world with its main-loop queue, then remote configuration, then two ad networks. The
 * networks are registered under the same two types whether they are simulated or recording, so
 * code that looks them up need not know which it gets. Settings and a bundled JSON file supply the
 * input; when bad input throws LoadError, services provided earlier remain in the world.
 */
#include "engine/sdk/AdServices.h"

#include "engine/sdk/HttpRemoteConfig.h"
#include "engine/sdk/RecordingAds.h"
#include "engine/sdk/SimulatedAds.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/world.h"

namespace ft {

void installAdServices(World& w, std::shared_ptr<Store> store, bool windowed) {
  installMainLoopQueue(w);
  const ProjectSettings& s = w.settings();
  HttpRemoteConfig::Options rc;
  rc.url = s.value("remoteConfigUrl");
  rc.store = std::move(store);
  const std::string defaults = s.value("remoteConfigDefaults", "config/remote_defaults.json");
  const auto file = s.root / defaults;
  // A missing file is no error: the configuration then starts without defaults. An empty root is
  // skipped, as the path would otherwise be looked up in the working directory.
  if (!s.root.empty() && std::filesystem::exists(file)) {
    ParsedJson doc = parseJsonFile(file);
    if (!doc.value.is_object())
      throw LoadError(file.string(), 1, "", "remoteConfigDefaults",
                      "the bundled configuration must be an object");
    // Only flat values pass; null, arrays and objects are refused with the line of their key.
    for (const auto& [key, v] : doc.value.items())
      if (!v.is_boolean() && !v.is_number() && !v.is_string())
        throw LoadError(file.string(), doc.lineOf("/" + key), "", key,
                        std::string("expected true, false, a number or a text, got ") + v.type_name());
    rc.defaults = doc.value;
  }
  w.provide<RemoteConfigService>(std::make_shared<HttpRemoteConfig>(std::move(rc)));

  if (windowed) {
    std::map<std::string, SimulatedFormat> formats;
    auto it = s.values.find("simulatedAds");
    if (it != s.values.end()) {
      try {
        formats = simulatedFormatsFromJson(*it);
      } catch (const DecodeError& e) {
        // The decoder knows no line numbers, so the project file is parsed again, only on failure,
        // to find the line.
        const auto project = s.root / "project.json";
        ParsedJson src = parseJsonFile(project);
        throw LoadError(project.string(), src.lineOf("/settings/simulatedAds"), "", "simulatedAds", e.what());
      }
    }
    w.provide<PlumoSdk>(std::make_shared<SimulatedPlumo>(formats));
    w.provide<VexaSdk>(std::make_shared<SimulatedVexa>(formats));
  } else {
    auto plumo = std::make_shared<RecordingPlumo>();
    auto vexa = std::make_shared<RecordingVexa>();
    plumo->autoFill = true;
    vexa->autoFill = true;
    w.provide<PlumoSdk>(plumo);
    w.provide<VexaSdk>(vexa);
  }
}

}  // namespace ft
