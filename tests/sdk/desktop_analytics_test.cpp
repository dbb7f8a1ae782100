// The desktop analytics service: the local event log, the endpoint rules and the batches posted
// to a loopback server (one that answers, one that fails first, one that never answers).
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/sdk/DesktopAnalytics.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;
using ft::DesktopAnalytics;
using json = nlohmann::json;

// mkdtemp creates the folder and writes its unique name over the six X characters in place, so it
// needs the string's own writable buffer, and tmpl holds the final path afterwards.
fs::path freshDir() {
  std::string tmpl = (fs::temp_directory_path() / "fieldtown-analytics-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder");
  return tmpl;
}

// Each line must be a complete JSON value. The parser throws on anything else, so an event name
// that broke its line would fail the reading test.
std::vector<json> readLines(const fs::path& file) {
  std::vector<json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

// A loopback HTTP server that records each posted body and answers with the next status of a list.
class Collector {
 public:
  // The list must not be empty. Its last status repeats once the list is used up: {500, 200}
  // answers 500, then 200 for every later call.
  explicit Collector(std::vector<int> statuses = {200}) : statuses_(std::move(statuses)) {
    // The handler runs on the server's threads while the test reads the same vectors, hence the
    // lock. The body is stored before the answer is chosen, so a refused post is recorded too.
    server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lk(mutex_);
      bodies_.push_back(req.body);
      contentTypes_.push_back(req.get_header_value("Content-Type"));
      int status = statuses_[std::min(calls_, statuses_.size() - 1)];
      ++calls_;
      // The 800 ms delay is well over the 250 ms total timeout set by the test that uses it. The
      // lock is held meanwhile, so bodies() would wait as well.
      if (hang_) std::this_thread::sleep_for(std::chrono::milliseconds(800));
      res.status = status;
    });
    // The system picks a free port. Binding happens before the thread starts, so url() has its
    // port as soon as the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Collector() {
    // Stopping makes the listen call return, which lets the join finish. Both must happen before
    // the members go, because the thread uses server_ and destroying a joinable thread ends the
    // program.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
  void hang() { hang_ = true; }
  // The copy is made under the lock, so the caller can go through it while posts still arrive.
  std::vector<std::string> bodies() {
    std::lock_guard lk(mutex_);
    return bodies_;
  }
  std::string contentType(std::size_t i) {
    std::lock_guard lk(mutex_);
    return contentTypes_.at(i);
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<int> statuses_;
  std::size_t calls_ = 0;
  // Atomic because hang() sets it from the test's thread without taking the mutex.
  std::atomic<bool> hang_{false};
  std::vector<std::string> bodies_;
  std::vector<std::string> contentTypes_;
};

// at() throws when a key is absent, so a body of another shape fails the test instead of giving an
// empty list.
std::vector<std::string> namesIn(const std::string& body) {
  std::vector<std::string> out;
  const json parsed = json::parse(body);
  for (auto& e : parsed.at("events")) out.push_back(e.at("name").get<std::string>());
  return out;
}

class DesktopAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ft::log::setQuiet(true);
    // Captured lines outlive a test; without clearing, a line from an earlier one could satisfy
    // capturedContains.
    ft::log::clearCapture();
    dir = freshDir();
  }
  void TearDown() override {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  DesktopAnalytics::Options options() {
    DesktopAnalytics::Options o;
    // Only dir exists at this point; the farm folder below it is left for the service to create.
    o.logFile = dir / "farm" / "analytics.log";
    o.identifier = "org.fieldtown.farm";
    o.version = "1.0.0";
    // The lambda reads the fixture's clock at each call, so a test can move time on after the
    // service is built.
    o.clock = [this] { return clock; };
    return o;
  }
  fs::path dir;
  double clock = 0;
};

TEST_F(DesktopAnalyticsTest, EveryEventIsAppendedToTheLocalLogWithItsTime) {
  {
    // The inner scopes end each service before the next one opens the same log and before the file
    // is read.
    DesktopAnalytics a(options());
    bool available = false;
    a.checkDependencies([&](bool ok) { available = ok; });
    EXPECT_TRUE(available);
    EXPECT_FALSE(a.posting());  // no endpoint: nothing leaves the machine
    clock = 1.5;
    a.logEvent("PlayBtn");
    clock = 2.25;
    a.logEvent("odd \"name\"\nwith a line break");
    a.setCollectionEnabled(false);
    a.logEvent("not collected");
    a.setCollectionEnabled(true);
    ASSERT_EQ(a.sentEvents().size(), 2u);
    EXPECT_EQ(a.sentEvents()[1].realTime, 2.25);
  }
  {
    DesktopAnalytics again(options());  // a second run appends
    again.logEvent("level-1-complete");
  }
  std::vector<json> lines = readLines(dir / "farm" / "analytics.log");
  // Two events from the first run and one from the second. The event sent while collection was off
  // is missing, and the line break inside a name did not split its entry.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["name"], "PlayBtn");
  EXPECT_EQ(lines[0]["time"], 1.5);
  EXPECT_TRUE(lines[0]["utc"].get<std::string>().ends_with("Z"));
  EXPECT_EQ(lines[1]["name"], "odd \"name\"\nwith a line break");
  EXPECT_EQ(lines[2]["name"], "level-1-complete");
}

TEST_F(DesktopAnalyticsTest, EndpointsMustBeHttpsOrThisMachine) {
  struct Case {
    const char* url;
    bool ok;
  };
  for (Case c : {Case{"https://collect.fieldtown.example/v1/events", true},
                 {"http://127.0.0.1:8080/e", true},
                 {"http://localhost/e", true},
                 {"http://collect.fieldtown.example/e", false},
                 {"ftp://collect.fieldtown.example/e", false},
                 {"file:///etc/passwd", false},
                 {"not a url", false}})
    EXPECT_EQ(DesktopAnalytics::endpointProblem(c.url).empty(), c.ok) << c.url;

  DesktopAnalytics::Options o = options();
  o.endpoint = "http://collect.fieldtown.example/e?key=s3cret";
  DesktopAnalytics a(o);
  EXPECT_FALSE(a.posting());
  EXPECT_TRUE(ft::log::capturedContains("endpoint setting is refused"));
  EXPECT_FALSE(ft::log::capturedContains("s3cret"));  // the address may carry a key: never logged
}

TEST_F(DesktopAnalyticsTest, FullBatchesArePostedAsJson) {
  Collector server;
  DesktopAnalytics::Options o = options();
  o.endpoint = server.url();
  // Four events with a batch size of 3 leave at least one short of a full batch, so flushNow is
  // needed to send the rest.
  o.batchSize = 3;
  DesktopAnalytics a(o);
  ASSERT_TRUE(a.posting());
  for (const char* e : {"GameLaunch_Identifierx_Version1", "PlayBtn", "StartLevel-1-FromMainMenu", "ExitBtn"})
    a.logEvent(e);
  ASSERT_TRUE(a.flushNow());
  std::vector<std::string> bodies = server.bodies();
  ASSERT_FALSE(bodies.empty());
  std::vector<std::string> all;
  // The names are joined across bodies because the test fixes their order, not how they are split
  // into posts.
  for (auto& b : bodies)
    for (auto& n : namesIn(b)) all.push_back(n);
  EXPECT_EQ(all, (std::vector<std::string>{"GameLaunch_Identifierx_Version1", "PlayBtn",
                                           "StartLevel-1-FromMainMenu", "ExitBtn"}));
  json first = json::parse(bodies[0]);
  EXPECT_EQ(first["app"], "org.fieldtown.farm");
  EXPECT_EQ(first["version"], "1.0.0");
  EXPECT_EQ(server.contentType(0), "application/json");
  EXPECT_EQ(a.postedEvents(), 4u);
  EXPECT_EQ(a.pendingCount(), 0u);
}

TEST_F(DesktopAnalyticsTest, RefusedBatchIsKeptAndSentAgainInOrder) {
  Collector server({500, 200});
  DesktopAnalytics::Options o = options();
  o.endpoint = server.url();
  o.batchSize = 100;  // only flushes post
  DesktopAnalytics a(o);
  a.logEvent("one");
  a.logEvent("two");
  // The first post gets the 500, so both events stay pending and one failure is counted.
  EXPECT_FALSE(a.flushNow());
  EXPECT_EQ(a.pendingCount(), 2u);
  EXPECT_EQ(a.failedPosts(), 1u);
  EXPECT_TRUE(ft::log::capturedContains("the server answered 500"));
  a.logEvent("three");
  EXPECT_TRUE(a.flushNow());
  std::vector<std::string> bodies = server.bodies();
  // The refused attempt is the first body. The second carries the two kept events with the new one
  // behind them.
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(namesIn(bodies[1]), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(DesktopAnalyticsTest, ServerThatNeverAnswersTimesOutWithoutHoldingUpTheGame) {
  Collector server;
  server.hang();
  DesktopAnalytics::Options o = options();
  o.endpoint = server.url();
  // With a batch size of 1 the first event is enough to start a post, with no flush.
  o.batchSize = 1;
  o.totalTimeoutMs = 250;
  DesktopAnalytics a(o);
  a.logEvent("first");                              // the worker is now waiting on the server
  for (int i = 0; i < 50; ++i) a.logEvent("more");  // the game keeps sending meanwhile
  EXPECT_EQ(a.sentEvents().size(), 51u);
  EXPECT_FALSE(a.flushNow());
  EXPECT_TRUE(ft::log::capturedContains("posting"));
  EXPECT_GE(a.pendingCount(), 50u);  // nothing was lost
}

TEST_F(DesktopAnalyticsTest, ShutdownMakesOneLastAttemptForWhatWaits) {
  Collector server;
  {
    // The service is destroyed at the end of this scope while the server, declared outside it,
    // still answers. One event is far below the batch size of 100, so only the shutdown can have
    // sent it.
    DesktopAnalytics::Options o = options();
    o.endpoint = server.url();
    o.batchSize = 100;
    DesktopAnalytics a(o);
    a.logEvent("OnApplicationQuit");
  }
  std::vector<std::string> bodies = server.bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(namesIn(bodies[0]), (std::vector<std::string>{"OnApplicationQuit"}));
}

}  // namespace
