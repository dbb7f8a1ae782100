// The remote-configuration service over HTTP. The document is a JSON object of keys and values
// (booleans, numbers, texts), fetched with a POST of the attribute records from the address in the
// pack's settings by a worker thread, so the frame never waits for the network: https with the
// peer and host verified (plain http only to this machine, for local servers), connect and total
// timeouts, a cap on the body. A response that is not a good document (a timeout, an HTTP error, a
// body cut short, too large, not JSON, bad UTF-8, not an object) leaves the bundled default
// document in use and says why in the log and in the fetch result. With no address the bundled
// document is used at once. The anonymous player id is made once and kept in the store.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/remote_config.h"

namespace ft {

class Store;

class HttpRemoteConfig final : public RemoteConfigService {
 public:
  struct Options {
    std::string url;                 // empty: the bundled document only
    json defaults = json::object();  // the bundled document
    std::shared_ptr<Store> store;    // keeps the player id ("InstallId"); none: a new id each run
    long connectTimeoutMs = 3000;
    long totalTimeoutMs = 5000;
    std::size_t maxBodyBytes = 64 * 1024;
  };
  static constexpr const char* kInstallIdKey = "InstallId";

  explicit HttpRemoteConfig(Options options);
  // Stops a fetch on its way (it is abandoned) and waits for the worker.
  ~HttpRemoteConfig() override;

  void initialize(std::function<void(bool, std::string)> done) override;
  bool isSignedIn() const override;
  void signInAnonymously(std::function<void(bool, std::string)> done) override;
  std::string playerId() const override;
  void fetch(json userAttributes, json appAttributes, std::function<void(Result)> done) override;
  bool getBool(std::string_view key, bool fallback) const override;
  int getInt(std::string_view key, int fallback) const override;
  std::string getString(std::string_view key, std::string_view fallback) const override;

  // Why a response is not a usable document (empty when it is); `doc` gets the document.
  static std::string documentProblem(long httpStatus, const std::string& body, bool truncated,
                                     std::size_t maxBody, json& doc);
  // Blocks until a fetch on its way has completed (tests and shutdown; never the frame loop).
  void waitForFetch();

 private:
  const json* lookup(std::string_view key, json::value_t want, const char* wantName) const;
  Result fetchNow(const std::string& body);

  Options opt_;
  bool initialized_ = false;
  std::string playerId_;
  mutable std::mutex mutex_;
  json doc_;                              // the document in use
  mutable std::set<std::string> warned_;  // keys of the wrong type already logged
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace ft
