/*
 * Maps virtual keys to fixed names and builds the prefixed text on them; VK_RETURN is undefined
 * again because the header restores any macro.
 */
#include "service/virtual_key.h"

#pragma push_macro("VK_RETURN")
#undef VK_RETURN

std::string_view keyName(VirtualKey key) {
  switch (key) {
    case VirtualKey::VK_RETURN:
      return "VK_RETURN";
    case VirtualKey::VK_0:
      return "VK_0";
    case VirtualKey::VK_1:
      return "VK_1";
    case VirtualKey::VK_2:
      return "VK_2";
    case VirtualKey::VK_3:
      return "VK_3";
    case VirtualKey::VK_4:
      return "VK_4";
    case VirtualKey::VK_5:
      return "VK_5";
    case VirtualKey::VK_6:
      return "VK_6";
    case VirtualKey::VK_7:
      return "VK_7";
    case VirtualKey::VK_8:
      return "VK_8";
    case VirtualKey::VK_9:
      return "VK_9";
  }
  // Reached only by values cast from outside the enumerators, such as 0x41.
  return "VK_UNKNOWN";
}

std::string toString(VirtualKey key) { return "VirtualKey." + std::string(keyName(key)); }

#pragma pop_macro("VK_RETURN")
