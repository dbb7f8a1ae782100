// Provides the ad networks, the remote-configuration service and the main-loop queue to a world.
// Pack settings: "remoteConfigUrl" (empty: the bundled document only), "remoteConfigDefaults"
// (the bundled document, a file of the pack; default "config/remote_defaults.json") and
// "simulatedAds" (fill, latency and failures of the simulated networks per format).
#pragma once

#include <memory>

namespace ft {

class World;
class Store;

// `windowed`: the simulated networks that draw their ads; otherwise recording networks that fill
// every load and play every ad to its end at once (headless runs and scripts). Throws LoadError
// for a malformed bundled document or simulatedAds setting.
void installAdServices(World& w, std::shared_ptr<Store> store, bool windowed);

}  // namespace ft
