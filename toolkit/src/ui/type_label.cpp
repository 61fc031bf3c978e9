/*
 * Turns C++ type information into short names for messages: type_label trims the demangled name,
 * and short_identity adds a tag hashed from the object's address.
 */
#include "plovren_toolkit/ui/type_label.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace plovren::ui {

std::string type_label(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence std::free as the deleter; if it fails, the
  // raw name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Template arguments go first, as they may contain :: themselves: a::Box<b::Item> becomes
  // a::Box, then Box.
  if (auto angle = name.find('<'); angle != std::string::npos) name.erase(angle);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

std::string short_identity(const void* object, const std::type_info& type) {
  // Heap addresses share their low bits (alignment); mix them first.
  std::uint64_t hash = std::hash<const void*>{}(object);
  hash ^= hash >> 17;
  hash *= 0x9E3779B97F4A7C15ull;
  hash ^= hash >> 29;
  char digits[8];
  // Masking to 20 bits gives exactly five hex digits, which fit the buffer with their terminator.
  std::snprintf(digits, sizeof digits, "%05x", static_cast<unsigned>(hash & 0xFFFFF));
  return type_label(type) + "#" + digits;
}

}  // namespace plovren::ui
