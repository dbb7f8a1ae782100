// The ad networks may call their listeners on threads of their own. The adapters wrap every
// listener with onMainLoop: the network's thread only posts the work, which then runs on the main
// loop at the start of the next frame, and only while the adapter still lives.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/ads.h"
#include "platform/object.h"
#include "platform/world.h"

namespace game::ads {

inline std::shared_ptr<ft::MainLoopQueue> mainLoop() {
  return ft::installMainLoopQueue(ft::World::current()).shared_from_this();
}

// A callable for the network: run from any thread, it hands `fn` (with copies of its arguments)
// to the main loop, where it runs unless `owner` was destroyed meanwhile.
template <class... A>
std::function<void(A...)> onMainLoop(ft::Component& owner,
                                     std::type_identity_t<std::function<void(A...)>> fn) {
  return [q = mainLoop(), ref = ft::Ref<ft::Component>(&owner), fn = std::move(fn)](A... a) {
    q->post([ref, fn, a...] {
      if (ref.get()) fn(a...);
    });
  };
}

}  // namespace game::ads
