#pragma once
// VirtualKey: the Windows virtual keys of the characters the relay types,
// each carrying its Windows key code; the recording and printing keyboards
// name the keys by them. Only the eleven keys in use are declared: the digit
// keys of the main keyboard block (not the numeric keypad) and Enter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// <windows.h> defines VK_RETURN as a macro, which would turn the member below
// into a number wherever that header came first.
#pragma push_macro("VK_RETURN")
#undef VK_RETURN

// The value of each member is its Windows virtual-key code.
enum class VirtualKey : std::uint16_t {
  VK_RETURN = 0x0D,
  VK_0 = 0x30,
  VK_1 = 0x31,
  VK_2 = 0x32,
  VK_3 = 0x33,
  VK_4 = 0x34,
  VK_5 = 0x35,
  VK_6 = 0x36,
  VK_7 = 0x37,
  VK_8 = 0x38,
  VK_9 = 0x39,
};

// The Windows virtual-key code, as written into an input record's wVk.
constexpr std::uint16_t vkCode(VirtualKey key) { return static_cast<std::uint16_t>(key); }

// The key for a decimal digit 0…9; absent for any other value.
constexpr std::optional<VirtualKey> digitKey(std::int64_t digit) {
  if (digit < 0 || digit > 9) return std::nullopt;
  return static_cast<VirtualKey>(vkCode(VirtualKey::VK_0) + digit);
}

// The key that types `character` on the main block of a US keyboard: the
// digit keys for u'0'…u'9', VK_RETURN for u'\r'; absent for any other.
constexpr std::optional<VirtualKey> keyFor(char16_t character) {
  if (character == u'\r') return VirtualKey::VK_RETURN;
  if (character < u'0' || character > u'9') return std::nullopt;
  return digitKey(character - u'0');
}

// The member's name, "VK_0" … "VK_9" or "VK_RETURN".
std::string_view keyName(VirtualKey key);

// The text form of a member: "VirtualKey." and its name, e.g. "VirtualKey.VK_0".
std::string toString(VirtualKey key);

#pragma pop_macro("VK_RETURN")
