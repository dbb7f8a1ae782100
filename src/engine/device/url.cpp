// Which links the game may hand to the system: the allowed schemes and the shape they must have.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/device.h"

namespace ft {
namespace {

constexpr std::size_t kMaxSchemeLength = 32;

bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool equalsIgnoringCase(std::string_view a, std::string_view lowerCase) {
  return a.size() == lowerCase.size() &&
         std::equal(a.begin(), a.end(), lowerCase.begin(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == y; });
}

// True when the part after "http:" / "https:" is "//" followed by an authority with a non-empty host.
bool hasHost(std::string_view afterScheme) {
  if (afterScheme.substr(0, 2) != "//") return false;
  std::string_view authority = afterScheme.substr(2);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host;
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(1, close - 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  return !host.empty();
}

}  // namespace

std::string_view urlScheme(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > kMaxSchemeLength) return {};
  std::string_view scheme = url.substr(0, colon);
  if (!isAsciiAlpha(scheme.front())) return {};
  bool wellFormed = std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return isAsciiAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
  return wellFormed ? scheme : std::string_view{};
}

bool isAllowedUrlScheme(std::string_view url) {
  // Control characters never belong in a link; some handlers strip them, which could turn a refused
  // scheme into an allowed one after this check.
  if (std::any_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
      }))
    return false;
  std::string_view scheme = urlScheme(url);
  if (scheme.empty()) return false;
  std::string_view rest = url.substr(scheme.size() + 1);
  if (equalsIgnoringCase(scheme, "https") || equalsIgnoringCase(scheme, "http")) return hasHost(rest);
  return equalsIgnoringCase(scheme, "mailto") || equalsIgnoringCase(scheme, "market");
}

}  // namespace ft
