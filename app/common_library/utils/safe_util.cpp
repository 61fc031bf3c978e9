#include "common_library/utils/safe_util.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace {

// The text as it appears in a console report: printable ASCII as is, every
// other code unit escaped, so that a lone surrogate cannot garble the line.
std::string printable(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F && unit != u'\\') {
      out.push_back(static_cast<char>(unit));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
      out += escaped;
    }
  }
  return out;
}

}  // namespace

std::optional<std::int64_t> SafeUtil::stringToIntMaybeNull(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  // Only ASCII can be part of an integer, so narrowing is exact for every
  // text that can succeed; anything else fails below.
  std::string ascii;
  ascii.reserve(text.size());
  bool only_ascii = true;
  for (char16_t unit : text) {
    if (unit >= 0x80) only_ascii = false;
    ascii.push_back(static_cast<char>(unit & 0x7F));
  }
  const char* begin = ascii.data();
  const char* end = begin + ascii.size();
  const char* digits = begin;
  if (*digits == '+' || *digits == '-') ++digits;
  // from_chars takes no '+', and a sign alone or a sign before a second sign
  // must fail, so the sign is checked here and the digits parsed after it.
  std::int64_t value = 0;
  std::from_chars_result parsed{digits, std::errc::invalid_argument};
  if (only_ascii && digits != end && *digits >= '0' && *digits <= '9') {
    // Parse with the sign attached (minus only) so that INT64_MIN fits.
    const char* from = (*begin == '-') ? begin : digits;
    parsed = std::from_chars(from, end, value);
  }
  if (parsed.ec == std::errc() && parsed.ptr == end) return value;

  const char* reason = parsed.ec == std::errc::result_out_of_range ? "integer out of range" : "invalid integer";
  std::fprintf(stderr, "stringToIntMaybeNull: %s: \"%s\"\n", reason, printable(text).c_str());
  std::fflush(stderr);
  return std::nullopt;
}
