#pragma once
// Conversions between UTF-8 (the engine's text everywhere) and UTF-16
// (Windows file names and window texts).

#include <string>
#include <string_view>

namespace plovren {

// Invalid input (an unpaired surrogate, a malformed byte) becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

#ifdef _WIN32
inline std::wstring utf8_to_wide(std::string_view utf8) {
  auto u16 = utf8_to_utf16(utf8);
  return std::wstring(u16.begin(), u16.end());
}
inline std::string wide_to_utf8(std::wstring_view wide) {
  return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}
#endif

}  // namespace plovren
