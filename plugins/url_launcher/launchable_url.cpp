#include "launchable_url.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace plovren_plugins::url_launcher {

namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

bool is_launchable_url(std::string_view url) {
  // Bytes above 0x7F are allowed (internationalised names). Refused are the
  // ASCII controls, DEL, the space and the characters a URI may hold only
  // percent-encoded, among them the quote and the shell's | and ^.
  if (std::any_of(url.begin(), url.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F || std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos;
      }))
    return false;
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_alpha(url[0])) return false;
  std::string scheme = lower(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    // An authority with a host: "//" then at least one character before any
    // path, query or fragment.
    if (rest.size() < 3 || rest.substr(0, 2) != "//") return false;
    char first = rest[2];
    return first != '/' && first != '?' && first != '#';
  }
  if (scheme == "mailto") return !rest.empty();
  return false;
}

}  // namespace plovren_plugins::url_launcher
