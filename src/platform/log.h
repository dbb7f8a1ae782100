// Logging for game and engine code: information and error level lines.
//
// Every line also goes to the in-memory capture that the script harness reads (`expect log`),
// so that tests can check what the game wrote without parsing the terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace ft {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {

// The text as one printable line: a line break, a tab, any other control byte and DEL become escapes
// (a backslash and n, t, r, or x and two hex digits). Names from content, file names and command-line values
// pass through it so that nothing they hold can start a line of its own.
std::string oneLine(std::string_view text);

// Writes one line (through oneLine). The text is written as it is (no format string is applied).
void write(LogLevel level, std::string_view text);

template <class... Args>
void info(fmt::format_string<Args...> f, Args&&... args) {
  write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void error(fmt::format_string<Args...> f, Args&&... args) {
  write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

// The lines written since start-up (or since the last clearCapture()), oldest first.
// The capture keeps the last 10,000 lines. The result is a copy taken at the call: it does not change
// while other lines are written and stays valid until the next call to captured() or clearCapture().
const std::vector<LogLine>& captured();
void clearCapture();
// True when any captured line contains `needle`.
bool capturedContains(std::string_view needle);

// Terminal output: on by default; tests and the harness may silence information lines.
void setQuiet(bool quiet);

}  // namespace log
}  // namespace ft
