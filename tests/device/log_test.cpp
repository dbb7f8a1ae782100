// The log: terminal lines with a level tag, the in-memory capture, quiet mode.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

// Starts loud with an empty capture, since several tests read the terminal as well. Quiet mode is
// set through a free function and outlasts a test, so TearDown switches it off again for tests
// that turned it on.
class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    ft::log::setQuiet(false);
    ft::log::clearCapture();
  }
  void TearDown() override {
    ft::log::setQuiet(false);
    ft::log::clearCapture();
  }
};

TEST_F(LogTest, WritesTaggedLinesToTheTerminalAndTheCapture) {
  // Log lines go to stderr. This redirects it until GetCapturedStderr() returns the text and ends
  // the redirection, so the two calls must come in pairs.
  testing::internal::CaptureStderr();
  ft::log::info("car {} ready", 3);
  ft::log::error("pack {} missing", "farm");
  std::string terminal = testing::internal::GetCapturedStderr();

  // The tag and the newline belong to the terminal line. The captured entry holds the bare text,
  // "car 3 ready", with its level in a separate field.
  EXPECT_NE(terminal.find("[info] car 3 ready\n"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("[error] pack farm missing\n"), std::string::npos) << terminal;
  const auto& lines = ft::log::captured();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, ft::LogLevel::Info);
  EXPECT_EQ(lines[0].text, "car 3 ready");
  EXPECT_EQ(lines[1].level, ft::LogLevel::Error);
  EXPECT_EQ(lines[1].text, "pack farm missing");
  EXPECT_TRUE(ft::log::capturedContains("farm missing"));
  EXPECT_FALSE(ft::log::capturedContains("farm found"));
}

TEST_F(LogTest, WriteTakesTheTextAsItIs) {
  // Holds both fmt and printf placeholders. If write() used the text as a format, these would be
  // replaced or rejected, and the comparisons below would fail.
  const std::string text = "100% {} {0:x} %s %n done";
  testing::internal::CaptureStderr();
  ft::log::write(ft::LogLevel::Info, text);
  std::string terminal = testing::internal::GetCapturedStderr();

  EXPECT_NE(terminal.find(text), std::string::npos) << terminal;
  ASSERT_EQ(ft::log::captured().size(), 1u);
  EXPECT_EQ(ft::log::captured()[0].text, text);
}

TEST_F(LogTest, QuietKeepsInformationOffTheTerminalButInTheCapture) {
  ft::log::setQuiet(true);
  testing::internal::CaptureStderr();
  ft::log::info("quiet info");
  ft::log::error("loud error");
  std::string terminal = testing::internal::GetCapturedStderr();

  EXPECT_EQ(terminal.find("quiet info"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("[error] loud error"), std::string::npos) << terminal;
  EXPECT_TRUE(ft::log::capturedContains("quiet info"));
  EXPECT_TRUE(ft::log::capturedContains("loud error"));

  ft::log::setQuiet(false);
  testing::internal::CaptureStderr();
  ft::log::info("heard again");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[info] heard again"), std::string::npos);
}

TEST_F(LogTest, CaptureKeepsTheLastTenThousandLinesOldestFirst) {
  ft::log::setQuiet(true);
  // Writes #0# to #10004#, five more than the capture holds, so #0# to #4# drop out and #5#
  // becomes the front. The '#' on both sides keeps a search for "#4#" from matching "#14#" or
  // "#40#".
  for (int i = 0; i < 10'005; ++i) ft::log::info("#{}#", i);

  const auto& lines = ft::log::captured();
  ASSERT_EQ(lines.size(), 10'000u);
  EXPECT_EQ(lines.front().text, "#5#");
  EXPECT_EQ(lines.back().text, "#10004#");
  // Fatal inside the loop, so one shift in the order gives one failure and not thousands.
  for (std::size_t i = 1; i < lines.size(); ++i)
    ASSERT_EQ(lines[i].text, fmt::format("#{}#", i + 5)) << "out of order at " << i;
  EXPECT_FALSE(ft::log::capturedContains("#4#"));
  EXPECT_TRUE(ft::log::capturedContains("#5#"));

  ft::log::clearCapture();
  EXPECT_TRUE(ft::log::captured().empty());
  EXPECT_FALSE(ft::log::capturedContains("#"));
  // Writing goes on normally after a full capture has been cleared, with the new line at index 0.
  ft::log::info("after clear");
  ASSERT_EQ(ft::log::captured().size(), 1u);
  EXPECT_EQ(ft::log::captured()[0].text, "after clear");
}

TEST_F(LogTest, LinesFromSeveralThreadsAreAllCapturedInTheirOwnOrder) {
  ft::log::setQuiet(true);
  constexpr int kThreads = 4, kLines = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) ft::log::info("{} {}", t, i);
    });
  // Every writer has ended before the capture is read, so no line is added during the walk below.
  for (auto& thread : threads) thread.join();

  const auto& lines = ft::log::captured();
  ASSERT_EQ(lines.size(), std::size_t{kThreads * kLines});
  // Holds the line number expected next from each thread. Threads may interleave freely: "0 0", "2
  // 0", "0 1" passes, but "0 1" ahead of "0 0" fails.
  std::vector<int> next(kThreads, 0);
  for (const auto& line : lines) {
    int t = 0, i = 0;
    // A line whose text was torn so that it no longer starts with two numbers fails here.
    ASSERT_EQ(std::sscanf(line.text.c_str(), "%d %d", &t, &i), 2) << line.text;
    ASSERT_EQ(i, next[t]) << "thread " << t;
    ++next[t];
  }
}

}  // namespace
