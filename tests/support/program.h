// Running the built fieldtown program from tests: a command line, its exit code and what it printed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fttest {

struct ProgramRun {
  int exitCode = -1;   // -1: it did not start or did not exit normally
  std::string output;  // standard output and standard error together
};

// A path or word as one shell argument.
inline std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command line.
inline ProgramRun runCommand(const std::string& cmd) {
  ProgramRun r;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  while (std::size_t got = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), got);
  int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A fresh, empty data folder (a new install) that is removed with the object.
class TempDataDir {
 public:
  TempDataDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fieldtown-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDataDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs the program with `args` on a fresh data folder; `contentRoot` (when given) holds the packs.
inline ProgramRun runFieldtown(const std::string& args, const std::filesystem::path& contentRoot = {}) {
  TempDataDir data;
  std::string cmd;
  if (!contentRoot.empty()) cmd += "FT_CONTENT_DIR=" + shellQuoted(contentRoot.string()) + " ";
  cmd += shellQuoted(FT_BINARY) + " --data-dir " + shellQuoted(data.path().string()) + " " + args;
  return runCommand(cmd);
}

// Plays a script headless on `pack` with a fresh data folder.
inline ProgramRun runScript(const std::string& pack, const std::filesystem::path& script,
                            const std::filesystem::path& contentRoot = {}) {
  return runFieldtown("--headless --pack " + shellQuoted(pack) + " --script " + shellQuoted(script.string()),
                      contentRoot);
}

}  // namespace fttest
