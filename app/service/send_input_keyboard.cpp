#ifdef _WIN32

#include "service/send_input_keyboard.h"

#include <windows.h>

#include <new>

static_assert(sizeof(INPUT) == 40, "the key record is the 64-bit INPUT layout");

void SendInputKeyboard::sendKey(VirtualKey key) {
  HANDLE heap = GetProcessHeap();
  auto* record = static_cast<INPUT*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(INPUT)));
  if (record == nullptr) throw std::bad_alloc();
  record->type = INPUT_KEYBOARD;
  record->ki.wVk = vkCode(key);
  // The zero flags make this the press; no scan code and no Unicode flag, so
  // the active layout decides which character the key produces.
  SendInput(1, record, sizeof(INPUT));
  record->ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(1, record, sizeof(INPUT));
  HeapFree(heap, 0, record);
}

std::shared_ptr<KeyboardManager> KeyboardManager::createSystem() { return std::make_shared<SendInputKeyboard>(); }

#endif
