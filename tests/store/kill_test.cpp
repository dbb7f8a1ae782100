// A writer process is killed at random moments; every write it acknowledged must survive.
//
// The test binary is its own writer: started with FT_STORE_WRITER_FILE set, it opens that store,
// writes numbered keys in a loop and reports each one on a pipe after the set call has returned,
// until it is killed. The parent kills such writers with SIGKILL, then checks the file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/SqliteStore.h"
#include "store_test_support.h"

extern char** environ;

namespace ft {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kFileVar = "FT_STORE_WRITER_FILE";
constexpr const char* kFdVar = "FT_STORE_WRITER_FD";
constexpr const char* kSyncVar = "FT_STORE_WRITER_SYNC";

int32_t valueOf(int32_t n) {
  return static_cast<int32_t>(static_cast<uint32_t>(n) * 2654435761u);
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> firstError() {
  for (const LogLine& line : log::captured()) {
    if (line.level == LogLevel::Error) return line.text;
  }
  return std::nullopt;
}

// The writer loop; reports "R <first>" once the store is open (with the first number it will
// write, read from the store), then each committed number, or "E <why>".
int runWriter(const char* file, int fd, SqliteStore::Sync sync) {
  log::clearCapture();
  auto store = SqliteStore::open(file, sync);
  if (auto error = firstError(); error || !store->persistent()) {
    writeAll(fd, "E " + error.value_or("the store is not persistent") + "\n");
    return 2;
  }
  const int32_t first = store->getInt("next", 0);
  if (!writeAll(fd, "R " + std::to_string(first) + "\n")) return 4;
  for (int32_t n = first;; ++n) {
    store->setInt("k" + std::to_string(n), valueOf(n));
    store->setInt("next", n + 1);
    if (auto error = firstError()) {
      writeAll(fd, "E " + *error + "\n");
      return 3;
    }
    if (!writeAll(fd, std::to_string(n) + "\n")) return 4;
  }
}

// Runs the writer instead of the tests when this binary was started as one.
class WriterMode : public testing::Environment {
 public:
  void SetUp() override {
    const char* file = std::getenv(kFileVar);
    const char* fd = std::getenv(kFdVar);
    const char* sync = std::getenv(kSyncVar);
    if (!file) return;
    if (!fd || !sync) _exit(5);
    _exit(runWriter(file, std::atoi(fd),
                    std::strcmp(sync, "normal") == 0       ? SqliteStore::Sync::Normal
                    : std::strcmp(sync, "background") == 0 ? SqliteStore::Sync::Background
                                                           : SqliteStore::Sync::Full));
  }
};
[[maybe_unused]] testing::Environment* const kWriterMode = testing::AddGlobalTestEnvironment(new WriterMode);

struct ChildRun {
  bool ready = false;
  int32_t first = -1;  // the first number the writer was going to write (from "R")
  std::vector<int32_t> acknowledged;
  std::string error;  // an "E" line, or why the run went wrong
  bool killed = false;
};

// Starts a writer on `file`, kills it `life` after its start (or after it reported ready), and
// collects what it reported.
ChildRun runAndKill(const fs::path& file, SqliteStore::Sync sync, std::chrono::microseconds life,
                    bool lifeFromReady) {
  ChildRun run;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    run.error = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  const std::vector<std::string> env = {std::string(kFileVar) + "=" + file.string(),
                                        std::string(kFdVar) + "=" + std::to_string(fds[1]),
                                        std::string(kSyncVar) + "=" +
                                            (sync == SqliteStore::Sync::Normal       ? "normal"
                                             : sync == SqliteStore::Sync::Background ? "background"
                                                                                     : "full")};
  const Clock::time_point start = Clock::now();
  const pid_t pid = ft::test::startSelf("*StoreKill*", "FT_STORE_WRITER_", env, fds[1]);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    run.error = std::string("fork: ") + std::strerror(errno);
    return run;
  }

  std::optional<Clock::time_point> deadline;
  if (!lifeFromReady) deadline = start + life;
  const Clock::time_point giveUp = start + std::chrono::seconds(20);
  std::string pending;
  auto take = [&](bool eof) {
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.starts_with("R ")) {
        run.ready = true;
        run.first = std::stoi(line.substr(2));
        if (!deadline) deadline = Clock::now() + life;
      } else if (line.starts_with("E ")) {
        run.error = line.substr(2);
      } else {
        run.acknowledged.push_back(std::stoi(line));
      }
    }
    if (eof && !pending.empty()) run.error += " (partial line '" + pending + "')";
  };
  auto readSome = [&](int timeoutMs) {  // false at end of file
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
    take(false);
    return true;
  };

  bool open = true;
  while (open) {
    const Clock::time_point now = Clock::now();
    const Clock::time_point until = deadline ? std::min(*deadline, giveUp) : giveUp;
    if (now >= until) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    open = readSome(static_cast<int>(std::max<long>(left, 0)));
  }
  kill(pid, SIGKILL);
  while (open) open = readSome(-1);
  take(true);
  close(fds[0]);

  int status = 0;
  waitpid(pid, &status, 0);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (!run.killed && run.error.empty()) run.error = "the writer ended with status " + std::to_string(status);
  if (run.killed && !run.ready && Clock::now() >= giveUp) run.error = "the writer never became ready";
  return run;
}

std::string integrityOf(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        result += (result.empty() ? "" : "; ") +
                  std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      }
    }
    sqlite3_finalize(stmt);
  }
  if (result.empty()) result = sqlite3_errmsg(db);
  sqlite3_close(db);
  return result;
}

struct Mode {
  const char* name;
  SqliteStore::Sync sync;
};
void PrintTo(const Mode& mode, std::ostream* os) {
  *os << mode.name;
}

class StoreKill : public testing::TestWithParam<Mode> {};

TEST_P(StoreKill, EveryAcknowledgedWriteSurvivesAKill) {
  ASSERT_EQ(std::getenv(kFileVar), nullptr) << "a writer must not run the tests";
  constexpr int kKills = 250;
  const SqliteStore::Sync sync = GetParam().sync;
  const unsigned seed = 20240611u + static_cast<unsigned>(sync);
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> lifeUs(0, 30'000);
  std::bernoulli_distribution fromReady(0.75);  // else counted from the start, so some kills hit the opening

  test::TempDir dir;
  const fs::path file = dir / "store.sqlite";
  std::set<int32_t> acknowledged;
  // The highest number any writer may have started to write: the one after its last acknowledged
  // write, or its first when it acknowledged none. A writer can be killed after a write committed
  // and before it said so, and the next writer goes on from what is stored, so several writes in a
  // row may be stored unacknowledged; none may be lost.
  int32_t lastAttempted = -1;
  int childrenThatWrote = 0;
  for (int i = 0; i < kKills; ++i) {
    const ChildRun run = runAndKill(file, sync, std::chrono::microseconds(lifeUs(rng)), fromReady(rng));
    ASSERT_TRUE(run.killed && run.error.empty()) << "writer " << i << ": " << run.error;
    if (run.ready) {
      // A writer that opened the store saw every write acknowledged before it, and nothing that
      // no writer tried.
      const int32_t lastAcknowledged = acknowledged.empty() ? -1 : *acknowledged.rbegin();
      ASSERT_GT(run.first, lastAcknowledged) << "writer " << i << " starts at " << run.first;
      ASSERT_LE(run.first, lastAttempted + 1) << "writer " << i << " starts at " << run.first;
      lastAttempted =
          std::max(lastAttempted, run.acknowledged.empty() ? run.first : run.acknowledged.back() + 1);
    }
    acknowledged.insert(run.acknowledged.begin(), run.acknowledged.end());
    childrenThatWrote += run.acknowledged.empty() ? 0 : 1;
  }
  // Many writers must have been killed while writing, or the test shows nothing.
  EXPECT_GE(childrenThatWrote, kKills / 4);
  ASSERT_FALSE(acknowledged.empty());

  EXPECT_EQ(integrityOf(file), "ok");
  log::clearCapture();
  auto store = SqliteStore::open(file);
  EXPECT_TRUE(store->persistent());
  EXPECT_EQ(test::errorLines(), std::vector<std::string>{});
  const int32_t last = *acknowledged.rbegin();
  // The stored count covers the last acknowledged write and no more than was attempted.
  const int32_t next = store->getInt("next", -1);
  EXPECT_GT(next, last) << "next " << next << ", last acknowledged " << last;
  EXPECT_LE(next, lastAttempted + 1) << "next " << next << ", last attempted " << lastAttempted;
  // Every write it counts (so every acknowledged one) was committed, and none beyond the one in
  // flight at the last kill.
  int missing = 0;
  for (int32_t n = 0; n < next; ++n) {
    if (store->getInt("k" + std::to_string(n), valueOf(n) + 1) != valueOf(n)) ++missing;
  }
  EXPECT_EQ(missing, 0) << "of " << next << " writes, " << acknowledged.size() << " acknowledged";
  EXPECT_FALSE(store->hasKey("k" + std::to_string(next + 1))) << "next " << next;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
  }
  std::printf("%d writers killed, %d of them while writing; %zu writes acknowledged\n", kKills,
              childrenThatWrote, acknowledged.size());
}

INSTANTIATE_TEST_SUITE_P(Sync, StoreKill,
                         testing::Values(Mode{"Full", SqliteStore::Sync::Full},
                                         Mode{"Normal", SqliteStore::Sync::Normal},
                                         Mode{"Background", SqliteStore::Sync::Background}),
                         [](const testing::TestParamInfo<Mode>& info) { return info.param.name; });

}  // namespace
}  // namespace ft
