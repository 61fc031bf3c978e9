#pragma once
// Conversions of whole texts between UTF-8 (the engine's text everywhere),
// UTF-16 (Windows file names and window texts) and code points (text layout).
// They never fail: for the strict, chunked decoding of bytes from outside
// see utf8_decoder.h.

#include <string>
#include <string_view>

namespace plovren {

// Invalid input (an unpaired surrogate, a malformed byte) becomes U+FFFD.
// From UTF-8, each byte that does not start a well-formed character gives one
// U+FFFD and decoding goes on with the byte after it.
std::u16string utf8_to_utf16(std::string_view utf8);
std::u32string utf8_to_utf32(std::string_view utf8);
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
