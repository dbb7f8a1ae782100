// The reachability probe answers from a real connection: a listening port answers, a closed one
// does not, and the answer follows the network.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/device/ReachabilityProbe.h"

namespace {

// A loopback socket: listening (connections are taken by the kernel's backlog) or closed again.
struct LoopbackPort {
  int fd = -1;
  int port = 0;
  explicit LoopbackPort(bool listening) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    if (listening)
      ::listen(fd, 8);
    else
      close();
  }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  ~LoopbackPort() { close(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

std::optional<bool> answerOf(ft::ReachabilityProbe& probe) {
  for (int i = 0; i < 500 && !probe.lastAnswer(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return probe.lastAnswer();
}

TEST(ReachabilityProbe, AnswersFromARealConnection) {
  struct Case {
    const char* what;
    bool listening;
    bool expected;
  };
  for (const Case& c : {Case{"a listening port", true, true}, Case{"a closed port", false, false}}) {
    SCOPED_TRACE(c.what);
    LoopbackPort port(c.listening);
    ft::ReachabilityProbe probe({port.url(), std::chrono::milliseconds(50), 2000});
    EXPECT_EQ(answerOf(probe), c.expected);
  }
  // Something that is not a web address never answers.
  ft::ReachabilityProbe bad({"file:///etc/passwd", std::chrono::milliseconds(50), 2000});
  EXPECT_EQ(answerOf(bad), false);
}

TEST(ReachabilityProbe, FollowsTheNetworkWhenAskedAgain) {
  LoopbackPort port(true);
  const std::string url = port.url();
  ft::ReachabilityProbe probe({url, std::chrono::hours(1), 2000});
  ASSERT_EQ(answerOf(probe), true);
  port.close();
  probe.probeNow();
  for (int i = 0; i < 500 && probe.lastAnswer() != false; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(probe.lastAnswer(), false);
}

}  // namespace
