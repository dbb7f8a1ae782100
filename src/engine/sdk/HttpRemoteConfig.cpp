/*
 * Serves typed configuration values from one JSON document, which starts as the bundled defaults
 * and is replaced whole when a fetch succeeds. fetch builds the request on the caller's thread and
 * hands it to worker_, where fetchNow runs the transfer, documentProblem judges the answer and the
 * done callback is then called. The getters read doc_ under mutex_, the lock fetchNow takes to
 * replace it, so a reader sees the old document or the new one, never a mix. initialize must come
 * before signInAnonymously, and sign-in before fetch if the request is to carry a player id.
 */
#include "engine/sdk/HttpRemoteConfig.h"

#include <cstdio>
#include <random>

#include <curl/curl.h>

#include "engine/sdk/DesktopAnalytics.h"
#include "engine/sdk/HttpTransfer.h"
#include "platform/log.h"
#include "platform/store.h"

namespace ft {

namespace {

// State shared by fetchNow and the two libcurl callbacks. It can live on fetchNow's stack because
// curl_easy_perform returns only when the callbacks are finished.
struct Transfer {
  std::string body;
  std::size_t max = 0;
  bool tooLarge = false;
  const std::atomic<bool>* stop = nullptr;
};

// A chunk that would pass the limit is refused whole: with max 65536 and 65000 bytes held, 1000
// more are rejected, while a body of exactly 65536 passes.
std::size_t collect(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  if (t->body.size() + len > t->max) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, len);
  return len;
}

// A nonzero return makes libcurl abort, which is how the destructor cuts a running transfer short.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->stop->load() ? 1 : 0;
}

std::string newPlayerId() {
  std::random_device rd;
  std::uniform_int_distribution<int> d(0, 15);
  std::string id;
  for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[d(rd)];
  return id;
}

const char* typeName(const json& v) {
  return v.type_name();
}

}  // namespace

HttpRemoteConfig::HttpRemoteConfig(Options options) : opt_(std::move(options)) {
  // Lookups need an object; an empty one makes every key miss, so callers get their fallbacks.
  if (!opt_.defaults.is_object()) opt_.defaults = json::object();
  doc_ = opt_.defaults;
  if (!opt_.url.empty()) {
    // The address is not logged: it may carry a key.
    if (std::string why = DesktopAnalytics::endpointProblem(opt_.url); !why.empty()) {
      log::error(
          "remote configuration: the address setting is refused ({}); the bundled configuration is used",
          why);
      opt_.url.clear();
    }
  }
}

HttpRemoteConfig::~HttpRemoteConfig() {
  // Set before the join, so that progress aborts the transfer and the worker skips its callback.
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void HttpRemoteConfig::initialize(std::function<void(bool, std::string)> done) {
  initialized_ = true;
  if (done) done(true, {});
}

bool HttpRemoteConfig::isSignedIn() const {
  return !playerId_.empty();
}

void HttpRemoteConfig::signInAnonymously(std::function<void(bool, std::string)> done) {
  if (!initialized_) {
    if (done) done(false, "the services layer is not initialised");
    return;
  }
  std::string id = opt_.store ? opt_.store->getString(kInstallIdKey) : std::string();
  // A kept id must have exactly the form newPlayerId makes, 32 lowercase hex digits; anything else
  // is replaced and stored again.
  if (id.size() != 32 || id.find_first_not_of("0123456789abcdef") != std::string::npos) {
    if (!id.empty())
      log::error("remote configuration: the stored install id is malformed; a new one is made");
    id = newPlayerId();
    if (opt_.store) opt_.store->setString(kInstallIdKey, id);
  }
  playerId_ = id;
  if (done) done(true, {});
}

std::string HttpRemoteConfig::playerId() const {
  return playerId_;
}

// The status is judged first, so an error page is reported by its HTTP code and not as bad JSON.
// doc may be written even when a problem is returned, so use it only when the result is empty.
std::string HttpRemoteConfig::documentProblem(long status, const std::string& body, bool truncated,
                                              std::size_t maxBody, json& doc) {
  if (status == 429) return "the server is busy (HTTP 429)";
  if (status != 200) return "the server answered HTTP " + std::to_string(status);
  if (truncated) return "the response is larger than " + std::to_string(maxBody) + " bytes";
  try {
    doc = json::parse(body);
  } catch (const json::parse_error& e) {
    return std::string("the response is not JSON (") + e.what() + ")";
  }
  if (!doc.is_object()) return std::string("the response is a JSON ") + typeName(doc) + ", not an object";
  return {};
}

HttpRemoteConfig::Result HttpRemoteConfig::fetchNow(const std::string& requestBody) {
  Result r;
  CURL* c = curl_easy_init();
  if (!c) {
    r.problem = "cannot start a transfer";
    return r;
  }
  Transfer t;
  t.max = opt_.maxBodyBytes;
  t.stop = &stop_;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(c, CURLOPT_URL, opt_.url.c_str());
  // libcurl keeps this pointer without copying the text, so requestBody must stay alive until the
  // transfer ends. Setting it also makes the request a POST.
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, requestBody.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  http::setSafeTransfer(c, opt_.connectTimeoutMs, opt_.totalTimeoutMs);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // libcurl calls the progress function only when this option is off.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  json doc;
  // Tested before rc, because the abort in collect also shows up as a write error. The 200 passed
  // here lets documentProblem get as far as the size message.
  if (t.tooLarge) {
    r.problem = documentProblem(200, t.body, true, opt_.maxBodyBytes, doc);
  } else if (rc != CURLE_OK) {
    r.problem = std::string("the request failed: ") + curl_easy_strerror(rc);
  } else {
    r.problem = documentProblem(status, t.body, false, opt_.maxBodyBytes, doc);
  }
  if (r.problem.empty()) {
    std::lock_guard lk(mutex_);
    doc_ = std::move(doc);
    // A new document gets its own warnings, even for keys already reported.
    warned_.clear();
    r.fromServer = true;
  }
  return r;
}

void HttpRemoteConfig::fetch(json userAttributes, json appAttributes, std::function<void(Result)> done) {
  if (opt_.url.empty()) {
    if (done) done(Result{});
    return;
  }
  // Waits for the earlier fetch, since assigning to a thread that is still joinable ends the
  // program. For the same reason done, which runs on the worker, must not call fetch or
  // waitForFetch: the thread would join itself.
  if (worker_.joinable()) worker_.join();  // one fetch at a time
  json request = {{"userAttributes", std::move(userAttributes)},
                  {"appAttributes", std::move(appAttributes)},
                  {"player", playerId_}};
  // Bad UTF-8 in an attribute is replaced; the default handler would throw.
  std::string body = request.dump(-1, ' ', false, json::error_handler_t::replace);
  worker_ = std::thread([this, body = std::move(body), done = std::move(done)] {
    Result r = fetchNow(body);
    if (!r.fromServer) log::error("remote configuration: {}; the bundled configuration is used", r.problem);
    if (done && !stop_) done(std::move(r));
  });
}

void HttpRemoteConfig::waitForFetch() {
  if (worker_.joinable()) worker_.join();
}

// The caller must hold mutex_ and finish with the returned pointer before releasing it, as it
// points into doc_.
const json* HttpRemoteConfig::lookup(std::string_view key, json::value_t want, const char* wantName) const {
  auto it = doc_.find(std::string(key));
  if (it == doc_.end()) return nullptr;
  // The parser stores 5 as an unsigned number and -5 as a signed one. is_number_integer accepts
  // both, where comparing the type would refuse the 5.
  const bool ok = want == json::value_t::number_integer ? it->is_number_integer() : (it->type() == want);
  if (ok) return &*it;
  if (warned_.insert(std::string(key)).second)
    log::error("remote configuration: key '{}' is a {}, expected {}; its default is used", key, typeName(*it),
               wantName);
  return nullptr;
}

bool HttpRemoteConfig::getBool(std::string_view key, bool fallback) const {
  std::lock_guard lk(mutex_);
  const json* v = lookup(key, json::value_t::boolean, "true or false");
  return v ? v->get<bool>() : fallback;
}

int HttpRemoteConfig::getInt(std::string_view key, int fallback) const {
  std::lock_guard lk(mutex_);
  const json* v = lookup(key, json::value_t::number_integer, "a whole number");
  if (!v) return fallback;
  const auto n = v->get<long long>();
  // Read wide and then checked, so that 3000000000 gives the fallback and not a wrapped negative
  // number.
  if (n < INT32_MIN || n > INT32_MAX) {
    if (warned_.insert(std::string(key)).second)
      log::error("remote configuration: key '{}' is out of range; its default is used", key);
    return fallback;
  }
  return static_cast<int>(n);
}

std::string HttpRemoteConfig::getString(std::string_view key, std::string_view fallback) const {
  std::lock_guard lk(mutex_);
  const json* v = lookup(key, json::value_t::string, "a text");
  return v ? v->get<std::string>() : std::string(fallback);
}

}  // namespace ft
