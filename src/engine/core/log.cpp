// ft::log on spdlog: a terminal logger on stderr plus an in-memory capture of the last lines.
//
// One mutex guards both, so lines written from SDK callbacks on other threads keep their order on the
// terminal and in the capture. The capture is a ring; captured() copies it, oldest first, into a
// snapshot that is rebuilt only when lines were written since the last call.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "platform/log.h"

namespace ft::log {
namespace {

constexpr std::size_t kCaptureLines = 10'000;

struct State {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> terminal;
  // Holds up to kCaptureLines; once full, `oldest` is the slot the next line overwrites.
  std::vector<LogLine> ring;
  std::size_t oldest = 0;
  std::vector<LogLine> snapshot;
  bool snapshotStale = false;

  State() {
    // Single-threaded sink: `mutex` already serialises every use of the logger.
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_st>();
    terminal = std::make_shared<spdlog::logger>("fieldtown", std::move(sink));
    terminal->set_pattern("[%^%l%$] %v");
    terminal->set_level(spdlog::level::info);
    terminal->flush_on(spdlog::level::info);
    ring.reserve(kCaptureLines);
  }
};

// Never destroyed, so that code running during static destruction may still log.
State& state() {
  static State* s = new State;
  return *s;
}

}  // namespace

std::string oneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          static constexpr char hex[] = "0123456789abcdef";
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

void write(LogLevel level, std::string_view raw) {
  std::string text = oneLine(raw);
  State& s = state();
  std::lock_guard lock(s.mutex);
  // The text goes in as the message itself, never as a format string.
  s.terminal->log(level == LogLevel::Error ? spdlog::level::err : spdlog::level::info,
                  spdlog::string_view_t(text.data(), text.size()));
  LogLine line{level, std::string(text)};
  if (s.ring.size() < kCaptureLines) {
    s.ring.push_back(std::move(line));
  } else {
    s.ring[s.oldest] = std::move(line);
    s.oldest = (s.oldest + 1) % kCaptureLines;
  }
  s.snapshotStale = true;
}

const std::vector<LogLine>& captured() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.snapshotStale) {
    s.snapshot.clear();
    s.snapshot.reserve(s.ring.size());
    for (std::size_t i = 0; i < s.ring.size(); ++i)
      s.snapshot.push_back(s.ring[(s.oldest + i) % s.ring.size()]);
    s.snapshotStale = false;
  }
  return s.snapshot;
}

void clearCapture() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.ring.clear();
  s.oldest = 0;
  s.snapshot.clear();
  s.snapshotStale = false;
}

bool capturedContains(std::string_view needle) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return std::any_of(s.ring.begin(), s.ring.end(),
                     [&](const LogLine& line) { return line.text.find(needle) != std::string::npos; });
}

void setQuiet(bool quiet) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.terminal->set_level(quiet ? spdlog::level::err : spdlog::level::info);
}

}  // namespace ft::log
