// The remote-configuration service with its services layer and anonymous sign-in.
//
// The game initialises the services layer, signs in anonymously when nobody is signed in, and asks
// for one fetch per launch. A fetch always completes: with the server's document when it was good,
// else with the bundled default document (the reason is logged). Completion callbacks may come on
// any thread; the typed reads are for the main loop after the completion was handed to it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/reflect.h"  // json

namespace ft {

class RemoteConfigService {
 public:
  struct Result {
    bool fromServer = false;  // false: the defaults are in use
    std::string problem;      // why the server's document was not used (empty when it was)
  };
  virtual ~RemoteConfigService() = default;

  // Services layer: `done(ok, problem)`.
  virtual void initialize(std::function<void(bool ok, std::string problem)> done) = 0;
  // Authentication: an anonymous player id kept in the store across launches.
  virtual bool isSignedIn() const = 0;
  virtual void signInAnonymously(std::function<void(bool ok, std::string problem)> done) = 0;
  virtual std::string playerId() const = 0;

  // Fetches the application configuration, sending the two attribute records.
  virtual void fetch(json userAttributes, json appAttributes, std::function<void(Result)> done) = 0;
  // Typed reads of the configuration in use; a missing key or a value of another type gives `fallback`.
  virtual bool getBool(std::string_view key, bool fallback) const = 0;
  virtual int getInt(std::string_view key, int fallback) const = 0;
  virtual std::string getString(std::string_view key, std::string_view fallback) const = 0;
};

}  // namespace ft
