// A buyer process is killed at random moments while it buys vehicles one after another; after
// every kill the stored cash must be exactly the start cash less the prices of the vehicles owned:
// never cash gone without the vehicle, never a vehicle without its price paid.
//
// The test binary is its own buyer: started with FT_PURCHASE_BUYER_FILE set, it opens that store in
// a game world, buys the first vehicle it does not own, then the next, through the game's purchase,
// and reports each purchase on a pipe once it returned, until it is killed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/SqliteStore.h"
#include "game/core/playerPrefz.h"
#include "platform/pack.h"
#include "platform/world.h"
#include "store_test_support.h"

extern char** environ;

namespace ft {
namespace {

namespace fs = std::filesystem;
using game::playerPrefz;

constexpr const char* kFileVar = "FT_PURCHASE_BUYER_FILE";
constexpr const char* kFdVar = "FT_PURCHASE_BUYER_FD";
constexpr int32_t kStartCash = 100'000'000;

int32_t priceOf(int32_t vehicle) {
  return 1 + vehicle % 997;
}

std::string gunKey(int32_t i) {
  return playerPrefz::key(playerPrefz::GUNS, i);
}

int runBuyer(const char* file, int fd) {
  World world(Pack::empty("farm"));
  std::shared_ptr<Store> store = SqliteStore::open(file);
  world.provide<Store>(store);
  if (!store->hasKey("started")) {
    const StoreWrite start[] = {{"started", int32_t(1)}, {std::string(playerPrefz::CASH), kStartCash}};
    if (!store->setAll(start)) return 2;
  }
  int32_t n = 0;
  while (playerPrefz::gunIsUnlocked(n)) ++n;
  if (::write(fd, "R\n", 2) != 2) return 4;
  for (;; ++n) {
    if (!playerPrefz::buyGun(n, priceOf(n))) return 3;
    const std::string line = std::to_string(n) + "\n";
    if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) return 4;
  }
}

class BuyerMode : public testing::Environment {
 public:
  void SetUp() override {
    const char* file = std::getenv(kFileVar);
    const char* fd = std::getenv(kFdVar);
    if (!file) return;
    if (!fd) _exit(5);
    _exit(runBuyer(file, std::atoi(fd)));
  }
};
[[maybe_unused]] testing::Environment* const kBuyerMode = testing::AddGlobalTestEnvironment(new BuyerMode);

// Starts a buyer, kills it `life` after it reported ready and returns the purchases it reported
// (-1 first when it never became ready, -2 when it ended on its own).
std::vector<int32_t> buyAndKill(const fs::path& file, std::chrono::microseconds life) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {-2};
  const pid_t pid = ft::test::startSelf(
      "*PurchaseKill*", "FT_PURCHASE_BUYER_",
      {std::string(kFileVar) + "=" + file.string(), std::string(kFdVar) + "=" + std::to_string(fds[1])},
      fds[1]);
  close(fds[1]);

  using Clock = std::chrono::steady_clock;
  std::vector<int32_t> bought;
  std::string pending;
  bool ready = false;
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  auto take = [&] {
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string line = pending.substr(0, end);
      if (line == "R") {
        ready = true;
        deadline = Clock::now() + life;
      } else {
        bought.push_back(std::stoi(line));
      }
    }
  };
  bool open = true;
  while (open && Clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, int(std::max<long>(left, 0))) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0)
      open = n < 0 && errno == EINTR;
    else
      pending.append(buffer, std::size_t(n));
    take();
  }
  kill(pid, SIGKILL);
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) pending.append(buffer, std::size_t(n));
  take();
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) bought.insert(bought.begin(), -2);
  if (!ready) bought.insert(bought.begin(), -1);
  return bought;
}

TEST(PurchaseKill, CashAndOwnershipChangeTogetherAcrossKills) {
  ASSERT_EQ(std::getenv(kFileVar), nullptr) << "a buyer must not run the tests";
  constexpr int kKills = 60;
  std::mt19937 rng(20261225u);
  std::uniform_int_distribution<int> lifeUs(0, 20'000);
  test::TempDir dir;
  const fs::path file = dir / "store.sqlite";
  std::set<int32_t> acknowledged;
  int buyersThatBought = 0;
  for (int i = 0; i < kKills; ++i) {
    const std::vector<int32_t> bought = buyAndKill(file, std::chrono::microseconds(lifeUs(rng)));
    ASSERT_TRUE(bought.empty() || bought.front() >= 0) << "buyer " << i << " did not run as asked";
    acknowledged.insert(bought.begin(), bought.end());
    buyersThatBought += bought.empty() ? 0 : 1;

    // After every kill: the owned vehicles are 0..owned-1, each acknowledged one among them, and
    // the cash is the start cash less exactly their prices.
    auto store = SqliteStore::open(file);
    int32_t owned = 0;
    int64_t paid = 0;
    for (; store->getInt(gunKey(owned), 0) != 0; ++owned) paid += priceOf(owned);
    EXPECT_FALSE(store->hasKey(gunKey(owned + 1))) << "after buyer " << i;
    if (!acknowledged.empty()) {
      ASSERT_LT(*acknowledged.rbegin(), owned) << "after buyer " << i;
    }
    if (store->hasKey("started")) {
      ASSERT_EQ(int64_t(store->getInt(std::string(playerPrefz::CASH), -1)), kStartCash - paid)
          << "after buyer " << i << ", " << owned << " vehicles owned";
    }
  }
  EXPECT_GE(buyersThatBought, kKills / 4);
}

}  // namespace
}  // namespace ft
