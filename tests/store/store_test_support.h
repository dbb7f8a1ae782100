// Helpers shared by the store tests: a temporary folder per test, the error lines logged, and this
// test program started again as a child process to be killed.
#pragma once

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log.h"

namespace ft::test {

// A fresh folder under the system temp folder, removed with everything in it when destroyed.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "ft-store-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    if (info) name += std::string("-") + info->name();
    for (char& ch : name) {
      if (ch == '/') ch = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The error-level lines captured since the last ft::log::clearCapture().
inline std::vector<std::string> errorLines() {
  std::vector<std::string> lines;
  for (const LogLine& line : log::captured()) {
    if (line.level == LogLevel::Error) lines.push_back(line.text);
  }
  return lines;
}

// Starts this test program again as a child that runs only the tests matching `filter`: its
// environment is this one's without GTEST_ and `dropPrefix` variables, plus `extraEnv`; its standard
// output is thrown away, `keepFd` stays open across the exec, and it dies with its parent.
// Everything the child needs is made before fork(). The child's pid, or -1 when fork failed.
inline pid_t startSelf(const std::string& filter, std::string_view dropPrefix,
                       const std::vector<std::string>& extraEnv, int keepFd) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    // No test sharding or output files in the child; it must run its environment's SetUp.
    if (entry.starts_with("GTEST_") || entry.starts_with(dropPrefix)) continue;
    env.emplace_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filterArg = "--gtest_filter=" + filter;
  char* argv[] = {self.data(), filterArg.data(), nullptr};
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(devNull, STDOUT_FILENO);
    fcntl(keepFd, F_SETFD, 0);
    execve(self.c_str(), argv, envp.data());
    _exit(127);
  }
  close(devNull);
  return pid;
}

// A whole file's bytes (empty when it cannot be read).
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs SQL on `file` with a connection of its own.
inline void rawExec(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

}  // namespace ft::test
