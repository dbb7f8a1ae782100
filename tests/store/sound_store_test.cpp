// Stores that are sound but not quite as this game writes them: never moved aside, never written over
// when they may not be written, and their keys are kept.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/store/SqliteStore.h"
#include "store_test_support.h"

namespace ft {
namespace {

namespace fs = std::filesystem;
using test::errorLines;
using test::rawExec;
using test::readFile;

bool anyMovedAside(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

// Runs `check` as a user who cannot write the file even with mode 444 ignored (root ignores it), in a
// child process; returns the child's failure text, "" when every check held.
std::string asPlainUser(const std::function<std::string()>& check) {
  if (::geteuid() != 0) return check();
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string result = (::setgid(65534) == 0 && ::setuid(65534) == 0) ? check() : "cannot drop root";
    if (::write(pipeFds[1], result.data(), result.size()) < 0) _exit(3);
    _exit(0);
  }
  ::close(pipeFds[1]);
  std::string result;
  char buf[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) result.append(buf, std::size_t(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the check crashed";
  return result;
}

TEST(SoundStore, AStoreThatMayNotBeWrittenIsReadAndLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;
    bool plainUser;  // the store is opened by a user who may not write it
  } cases[] = {
      {"a read-only file", [](const fs::path& file) { fs::permissions(file, fs::perms(0444)); },
       "it can only be opened read-only", true},
      {"a store of a newer version", [](const fs::path& file) { rawExec(file, "PRAGMA user_version = 2"); },
       "store schema version 2, this game reads version 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);  // the plain user may make its -shm file here
    const fs::path file = dir / "store.sqlite";
    {
      auto store = SqliteStore::open(file);
      store->setInt("cash", 420);
      store->setString("name", "Ann");
    }
    c.make(file);
    const std::string before = readFile(file);
    auto check = [&]() -> std::string {
      log::clearCapture();
      auto store = SqliteStore::open(file);
      if (store->getInt("cash") != 420 || store->getString("name") != "Ann") return "the progress is lost";
      store->setInt("cash", 1);  // played on in memory
      if (store->getInt("cash") != 1) return "a write of this run is not read back";
      auto errors = errorLines();
      if (errors.size() != 1 || errors[0].find(c.reason) == std::string::npos ||
          errors[0].find("left as it is") == std::string::npos)
        return "expected one line saying why: " + (errors.empty() ? std::string("none") : errors[0]);
      return "";
    };
    EXPECT_EQ(c.plainUser ? asPlainUser(check) : check(), "");
    EXPECT_FALSE(anyMovedAside(dir.path()));
    EXPECT_EQ(readFile(file), before) << "the file is never written";
  }
}

TEST(SoundStore, AnIndexTableOrTriggerBesideOursIsNotDamage) {
  for (const char* extra : {
           "CREATE INDEX kv_by_type ON kv (type)",
           "CREATE TABLE notes (text TEXT)",
           "CREATE TRIGGER kv_seen AFTER INSERT ON kv BEGIN SELECT 1; END",
           "CREATE VIEW ints AS SELECT key FROM kv WHERE type = 1",
       }) {
    SCOPED_TRACE(extra);
    test::TempDir dir;
    const fs::path file = dir / "store.sqlite";
    SqliteStore::open(file)->setInt("cash", 420);
    rawExec(file, extra);
    log::clearCapture();
    {
      auto store = SqliteStore::open(file);
      EXPECT_TRUE(store->persistent());
      EXPECT_EQ(store->getInt("cash"), 420);
      store->setInt("cash", 500);
    }
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
    EXPECT_FALSE(anyMovedAside(dir.path()));
    EXPECT_EQ(SqliteStore::open(file)->getInt("cash"), 500) << "written as always";
  }
}

}  // namespace
}  // namespace ft
