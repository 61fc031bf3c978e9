#pragma once
// PrintingKeyboard: a KeyboardManager that writes each key event as one line
// to a stream instead of typing it:
//   <monotonic milliseconds> <key name> down|up
// e.g. "1520.377 VK_4 down": the name of the character's key (VirtualKey),
// pressed and released. The milliseconds count from the keyboard's creation,
// with three decimals. Every character it can name is taken.

#include <chrono>
#include <cstdio>

#include "service/keyboard_manager.h"

class PrintingKeyboard : public KeyboardManager {
 public:
  explicit PrintingKeyboard(std::FILE* out) : out_(out) {}
  KeyResult sendKey(char16_t character) override;

 private:
  void print(VirtualKey key, const char* direction);

  std::FILE* out_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
