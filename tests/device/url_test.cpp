// Which links may be handed to the system.
#include <ostream>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/device.h"

namespace {

struct UrlCase {
  // Owns its bytes with their length, so a case can hold a NUL in the middle.
  std::string url;
  bool allowed;
};

// Names the case in test output; control characters are shown as \xNN so that test names stay on one line.
void PrintTo(const UrlCase& c, std::ostream* os) {
  *os << '"';
  for (char ch : c.url) {
    // Plain char may be signed. Without the cast, bytes from 0x80 up could be negative, pass as
    // below 0x20 and be escaped by mistake.
    auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7f)
      *os << fmt::format("\\x{:02x}", u);
    else
      *os << ch;
  }
  *os << "\" -> " << (c.allowed ? "allowed" : "refused");
}

// Adds nothing of its own; it carries the UrlCase parameter to TEST_P.
class UrlSchemeTest : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlSchemeTest, AllowsOnlyTheFourSchemesInTheirProperShape) {
  EXPECT_EQ(ft::isAllowedUrlScheme(GetParam().url), GetParam().allowed);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Links, UrlSchemeTest,
    testing::Values(
        // Allowed, in any letter case.
        UrlCase{"https://example.com/path?q=1#top", true}, UrlCase{"HTTPS://x", true},
        UrlCase{"http://x", true}, UrlCase{"HtTp://x/", true}, UrlCase{"https://user@host:443/p", true},
        UrlCase{"https://[::1]:8080/", true}, UrlCase{"mailto:a@b.c?subject=a%20b", true},
        UrlCase{"MAILTO:a@b.c", true}, UrlCase{"market://details?id=x", true},
        UrlCase{"https://x/a b'\"$(touch y)", true},
        // Other schemes.
        UrlCase{"javascript:alert(1)", false}, UrlCase{"JavaScript:alert(1)", false},
        UrlCase{"file:///etc/passwd", false}, UrlCase{"data:text/html,<b>x</b>", false},
        UrlCase{"ftp://x", false}, UrlCase{"httpsx://x", false}, UrlCase{"mailtox:a@b.c", false},
        // No scheme, or one not followed by ':'.
        UrlCase{"", false}, UrlCase{"https", false}, UrlCase{"market", false}, UrlCase{"https//x", false},
        UrlCase{"/relative/path", false}, UrlCase{"example.com", false}, UrlCase{":https://x", false},
        // Web links without "//" and a host.
        UrlCase{"http:/x", false}, UrlCase{"https:x", false}, UrlCase{"https://", false},
        UrlCase{"https:///path", false}, UrlCase{"https://?q", false}, UrlCase{"https://user@/p", false},
        UrlCase{"https://:443/", false}, UrlCase{"https://[]/", false},
        // Leading spaces and control characters anywhere.
        UrlCase{" https://x", false}, UrlCase{"\thttps://x", false}, UrlCase{"\nhttps://x", false},
        UrlCase{"https://x/\npath", false}, UrlCase{"java\tscript:alert(1)", false},
        UrlCase{"https://x\x7f", false}, UrlCase{"https://x\0y"s, false}));

TEST(UrlScheme, IsTheWellFormedTextBeforeTheFirstColonOrNothing) {
  EXPECT_EQ(ft::urlScheme("javascript:alert(1)"), "javascript");
  EXPECT_EQ(ft::urlScheme("svn+ssh://x"), "svn+ssh");
  EXPECT_EQ(ft::urlScheme("mailto:a@b.c?body=x:y"), "mailto");
  // Each of these breaks the form in another way, for instance no colon at all, a digit as the
  // first character, a blank inside, or nothing before the colon.
  for (std::string_view bad : {"", "no colon", " https://x", "1abc:x", "a b:c", ":x", "\x01x:y"})
    EXPECT_EQ(ft::urlScheme(bad), "") << bad;
  // The 33 letters are valid characters for a scheme, so it is the length that makes the result
  // empty.
  EXPECT_EQ(ft::urlScheme(std::string(33, 'a') + ":x"), "") << "a very long scheme is not echoed";
}

}  // namespace
