/*
 * Turns each character that has a key into two timed lines, down then up.
 */
#include "service/printing_keyboard.h"

#include <string>

KeyResult PrintingKeyboard::sendKey(char16_t character) {
  const auto key = keyFor(character);
  // Refused before anything is printed, so no unpaired line appears.
  if (!key) return KeyResult::refused;
  print(*key, "down");
  print(*key, "up");
  return KeyResult::taken;
}

void PrintingKeyboard::print(VirtualKey key, const char* direction) {
  const std::chrono::duration<double, std::milli> since = std::chrono::steady_clock::now() - start_;
  const std::string name(keyName(key));
  std::fprintf(out_, "%.3f %s %s\n", since.count(), name.c_str(), direction);
  // Pushes each line out at once instead of leaving it buffered.
  std::fflush(out_);
}
