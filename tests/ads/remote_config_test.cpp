// The remote configuration over HTTP from a loopback server: good, missing-key and bad documents,
// and the holder that pushes the switches into the ad manager without holding up the frame.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "ads_fixture.h"
#include "engine/sdk/HttpRemoteConfig.h"

namespace adstest {
namespace {

// Serves POST /config with a body and status the test sets; /hold waits until released.
class ConfigServer {
 public:
  // Both routes are registered before the server starts listening. The constructor returns only
  // once the server runs, so a test can send a request straight away.
  ConfigServer() {
    server_.Post("/config", [this](const httplib::Request& req, httplib::Response& res) {
      // Handlers run on the server's threads while the test changes or reads the same fields, so
      // both sides take the mutex.
      std::lock_guard lk(mutex_);
      requests_.push_back(req.body);
      res.status = status_;
      if (truncate_) {
        // Announces more than it sends, then drops the connection.
        const std::string body = body_;
        // The announced length is twice the body. The first call sends the real half, and the next
        // one, with offset above 0, returns false and ends the transfer. The provider is called
        // after this handler has returned and its lock is gone, so it captures its own copy of the
        // body.
        res.set_content_provider(body.size() * 2, "application/json",
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset > 0) return false;
                                   sink.write(body.data(), body.size());
                                   return true;
                                 });
        return;
      }
      res.set_content(body_, "application/json");
    });
    server_.Post("/hold", [this](const httplib::Request&, httplib::Response& res) {
      // Waiting on the condition gives up the mutex, so held() and release() can still take it
      // while the request hangs.
      std::unique_lock lk(mutex_);
      // Set before the wait, so a test that sees it knows the request has arrived and is
      // unanswered.
      held_ = true;
      // The predicate makes the order irrelevant: if release() came first, the request is answered
      // at once.
      cv_.wait(lk, [this] { return released_; });
      res.set_content(R"({"cp_on": true})", "application/json");
    });
    // Taking any free port avoids clashes between test runs. The port is stored before the thread
    // starts, so url() reads it without a lock.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A request still waiting in /hold is let go first. Otherwise its handler would never finish and
  // the join would hang.
  ~ConfigServer() {
    release();
    server_.stop();
    thread_.join();
  }
  std::string url(const char* path = "/config") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Takes effect for requests handled from now on, and all three values change together under the
  // lock.
  void serve(int status, std::string body, bool truncate = false) {
    std::lock_guard lk(mutex_);
    status_ = status;
    body_ = std::move(body);
    truncate_ = truncate;
  }
  // The flag is set under the mutex so that a waiter cannot miss it between testing the predicate
  // and going to sleep. It is never cleared, so one call opens /hold for the rest of the server's
  // life.
  void release() {
    {
      std::lock_guard lk(mutex_);
      released_ = true;
    }
    cv_.notify_all();
  }
  bool held() {
    std::lock_guard lk(mutex_);
    return held_;
  }
  // Returns a copy, which the test can read while further requests arrive.
  std::vector<std::string> requests() {
    std::lock_guard lk(mutex_);
    return requests_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  // The fields from here on are guarded by mutex_.
  int status_ = 200;
  std::string body_ = "{}";
  bool truncate_ = false;
  bool held_ = false;
  bool released_ = false;
  std::vector<std::string> requests_;
};

// The bundled showRewarded is 5 while the tests pass 3 as the caller's default, so the number that
// comes back tells which source was used.
ft::HttpRemoteConfig::Options options(std::string url,
                                      ft::json defaults = {{"cp_on", true}, {"showRewarded", 5}}) {
  ft::HttpRemoteConfig::Options o;
  o.url = std::move(url);
  o.defaults = std::move(defaults);
  o.connectTimeoutMs = 1000;
  o.totalTimeoutMs = 1500;
  // Small enough for the 10000-character body of the "huge" case to go over it.
  o.maxBodyBytes = 4096;
  return o;
}

// The callback writes to a local by reference, so the function must not return before waitForFetch
// has seen the fetch through.
ft::RemoteConfigService::Result fetchOnce(ft::HttpRemoteConfig& rc) {
  ft::RemoteConfigService::Result got;
  rc.fetch(ft::json::object(), ft::json::object(),
           [&](ft::RemoteConfigService::Result r) { got = std::move(r); });
  rc.waitForFetch();
  return got;
}

TEST(HttpRemoteConfig, AGoodDocumentIsReadTypedAndAMissingKeyTakesTheCallersDefault) {
  ConfigServer server;
  server.serve(200, R"({"cp_on": false, "showRewarded": 2, "version": "1.7", "allAds_off": true})");
  ft::HttpRemoteConfig rc(options(server.url()));
  auto r = fetchOnce(rc);
  EXPECT_TRUE(r.fromServer) << r.problem;
  // The default passed is the opposite of the served value, so a key that was not read would show.
  // Likewise 2 below differs from both 3 and the bundled 5.
  EXPECT_FALSE(rc.getBool("cp_on", true));
  EXPECT_EQ(rc.getInt("showRewarded", 3), 2);
  EXPECT_EQ(rc.getString("version", "0.1"), "1.7");
  EXPECT_TRUE(rc.getBool("allAds_off", false));
  EXPECT_TRUE(rc.getBool("plumo_inter", true));  // not in the document
  ASSERT_EQ(server.requests().size(), 1u);
  // Both attribute objects are sent even when they are empty.
  auto sent = ft::json::parse(server.requests()[0]);
  EXPECT_EQ(sent["userAttributes"], ft::json::object());
  EXPECT_EQ(sent["appAttributes"], ft::json::object());
}

TEST(HttpRemoteConfig, EveryBadResponseLeavesTheBundledDocumentAndSaysWhy) {
  // `why` is a part of the problem text that the case must produce.
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool truncate;
    const char* why;
  };
  // Several bodies carry "cp_on": false, against the bundled true, so a bad response that was used
  // in spite of its fault would change the value checked below.
  const std::vector<Case> cases = {
      {"server error", 500, R"({"cp_on": false})", false, "HTTP 500"},
      {"busy", 429, R"({"cp_on": false})", false, "429"},
      {"not json", 200, "<html>hello</html>", false, "not JSON"},
      {"cut short", 200, R"({"cp_on": false, "showRew)", false, "not JSON"},
      {"body dropped early", 200, R"({"cp_on": false})", true, "request failed"},
      {"not an object", 200, R"([1, 2, 3])", false, "not an object"},
      {"bad utf-8", 200, "{\"version\": \"\xC3\x28\"}", false, "not JSON"},
      {"huge", 200, "{\"ppurl\": \"" + std::string(10000, 'x') + "\"}", false, "larger than 4096"},
  };
  ConfigServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ft::log::clearCapture();
    server.serve(c.status, c.body, c.truncate);
    // A new service for each case, so no values carry over from the one before.
    ft::HttpRemoteConfig rc(options(server.url()));
    auto r = fetchOnce(rc);
    EXPECT_FALSE(r.fromServer);
    EXPECT_NE(r.problem.find(c.why), std::string::npos) << r.problem;
    // The caller's default is false here, so true can only be the bundled value, just as 5 and not
    // 3 is below.
    EXPECT_TRUE(rc.getBool("cp_on", false));  // the bundled value
    EXPECT_EQ(rc.getInt("showRewarded", 3), 5);
    EXPECT_TRUE(ft::log::capturedContains("the bundled configuration is used"));
  }
}

TEST(HttpRemoteConfig, WrongTypesGiveTheDefaultWithOneLinePerKey) {
  ConfigServer server;
  server.serve(200, R"({"cp_on": "yes", "showRewarded": 2.5, "version": 3, "plumo_inter": false})");
  ft::HttpRemoteConfig rc(options(server.url()));
  ASSERT_TRUE(fetchOnce(rc).fromServer);
  // Cleared after the fetch, so only the lines written by the reads below are counted.
  ft::log::clearCapture();
  EXPECT_TRUE(rc.getBool("cp_on", true));
  EXPECT_TRUE(rc.getBool("cp_on", true));
  // A fraction is not rounded. The result is the caller's 3, not the bundled 5: a key of the wrong
  // type in a fetched document does not fall back to the bundled one.
  EXPECT_EQ(rc.getInt("showRewarded", 3), 3);
  EXPECT_EQ(rc.getString("version", "0.1"), "0.1");
  EXPECT_FALSE(rc.getBool("plumo_inter", true));
  int lines = 0;
  // The comparison adds 0 or 1 for each line. Four reads meet a wrong type, but cp_on is read
  // twice and reported once, which leaves 3.
  for (const auto& l : ft::log::captured())
    lines += l.text.find("remote configuration: key") != std::string::npos;
  EXPECT_EQ(lines, 3);
}

TEST(HttpRemoteConfig, AServerThatNeverAnswersTimesOut) {
  ConfigServer server;
  // Nothing releases /hold during the test, so the fetch ends by its 1500 ms limit. The server is
  // declared first and so outlives the client; its destructor then frees the handler.
  ft::HttpRemoteConfig rc(options(server.url("/hold")));
  auto r = fetchOnce(rc);  // bounded by the total timeout
  EXPECT_FALSE(r.fromServer);
  EXPECT_NE(r.problem.find("request failed"), std::string::npos) << r.problem;
  EXPECT_TRUE(rc.getBool("cp_on", false));
}

TEST(HttpRemoteConfig, RefusesPlainHttpToOtherHostsAndKeepsTheInstallId) {
  ft::log::clearCapture();
  auto store = std::make_shared<ft::MemoryStore>();
  auto o = options("http://config.example.com/config");
  o.store = store;
  ft::HttpRemoteConfig rc(o);
  EXPECT_TRUE(ft::log::capturedContains("the address setting is refused"));
  // The log may say that the address was refused but must not repeat the host.
  EXPECT_FALSE(ft::log::capturedContains("example.com"));
  EXPECT_FALSE(fetchOnce(rc).fromServer);
  EXPECT_TRUE(rc.getBool("cp_on", false));
  bool ok = false;
  rc.initialize([](bool, std::string) {});
  rc.signInAnonymously([&](bool good, std::string) { ok = good; });
  // Checked right after the call, so the sign-in has to answer before it returns.
  ASSERT_TRUE(ok);
  const std::string id = rc.playerId();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(store->getString("InstallId"), id);
  // Built from the same options and so sharing the store, the second service must find the saved
  // id instead of making a new one.
  ft::HttpRemoteConfig again(o);
  again.initialize([](bool, std::string) {});
  again.signInAnonymously([](bool, std::string) {});
  EXPECT_EQ(again.playerId(), id);
}

// ---- the holder in the start-up scene -------------------------------------------------------------

class RemoteHolder : public AdsWorld {
 protected:
  std::shared_ptr<ft::HttpRemoteConfig> service;
  void useServer(const std::string& url) {
    // No bundled values, so a key missing from the server's document falls through to the default
    // that the holder asks with.
    service = std::make_shared<ft::HttpRemoteConfig>(options(url, ft::json::object()));
    world->provide<ft::RemoteConfigService>(service);
  }
  void TearDown() override {
    world.reset();  // the holder's answers go to the world's queue: it goes first
    service.reset();
    AdsWorld::TearDown();
  }
  // Frames until the holder has read a fetch (the fetch itself runs on the service's thread).
  bool framesUntilFetched() {
    for (int i = 0; i < 600; ++i) {
      frames(1);
      if (game::RemotelyConfigsAll::instance->fetchesCompleted > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_F(RemoteHolder, AnEmptyDocumentPushesTheRemoteDefaults) {
  ConfigServer server;
  server.serve(200, "{}");
  useServer(server.url());
  load(false);
  ASSERT_TRUE(framesUntilFetched());
  auto& m = manager();
  EXPECT_FALSE(m.allAds_off);
  EXPECT_FALSE(m.plumo_banner);
  EXPECT_TRUE(m.plumo_inter);
  EXPECT_TRUE(m.plumo_reward);
  // The manager's own default is true, so false here shows that the remote default was pushed over
  // it.
  EXPECT_FALSE(m.cp_on);
  EXPECT_FALSE(m.UpdateNotify);
  EXPECT_EQ(m.showRewardedAfter, 3);
  EXPECT_EQ(m.ShowRewardedAd_AfterInter, 3);  // CustomAdsStart ran
  EXPECT_TRUE(m.Allads_available4_newVersion);
  EXPECT_EQ(m.version, "0.1");
  EXPECT_EQ(plumo->loadCount(ft::AdFormat::Rewarded), 1);
}

TEST_F(RemoteHolder, FramesRunWhileTheServerHoldsTheAnswer) {
  ConfigServer server;
  useServer(server.url("/hold"));
  load(false);
  // Waits at least two seconds of real time, if need be, for the request to reach the server.
  for (int i = 0; i < 400 && !server.held(); ++i) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(server.held());
  frames(120);  // the menu goes on: nothing waits for the network
  EXPECT_EQ(game::RemotelyConfigsAll::instance->fetchesCompleted, 0);
  EXPECT_TRUE(manager().cp_on);  // the manager's own default meanwhile
  // Must come within the client's 1500 ms limit, counted from the request, or the fetch would fail
  // instead of bringing the held answer.
  server.release();
  ASSERT_TRUE(framesUntilFetched());
  // The remote default for cp_on is false, so true after the fetch comes from the document that
  // was held back.
  EXPECT_TRUE(manager().cp_on);
}

TEST_F(RemoteHolder, TurnOffAdsFetchesNothing) {
  ConfigServer server;
  useServer(server.url());
  load(true);
  // Two seconds of frames give an unwanted request the time to show itself.
  frames(120);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(plumo->loadCount(ft::AdFormat::Rewarded), 0);
}

TEST_F(RemoteHolder, OfflineWaitsThenFetchesWithinASecondOfReturning) {
  ConfigServer server;
  server.serve(200, R"({"showRewarded": 7})");
  useServer(server.url());
  // Set before load(), so the holder finds no network from its very first frame.
  device->setInternetReachability(ft::NetworkReachability::NotReachable);
  load(false);
  frames(60 * 5);
  EXPECT_TRUE(server.requests().empty());
  device->setInternetReachability(ft::NetworkReachability::ViaLocalAreaNetwork);
  // One second and a frame, enough for a check made once a second to notice the network.
  frames(61);
  ASSERT_TRUE(framesUntilFetched());
  // 7 differs from the remote default of 3, so it can only have come from the server.
  EXPECT_EQ(manager().showRewardedAfter, 7);
}

}  // namespace
}  // namespace adstest
