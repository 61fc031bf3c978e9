// key_record_sink: a window with a focused single-line edit control that
// notes every key event reaching the desktop (a low-level keyboard hook) and,
// each time Enter is pressed in the control, prints four lines:
//   text: <the control's text, UTF-8>
//   keys: <each event as "+" or "-" and the virtual key in hex, e.g. "+34 -34">
//   caps: <on|off>   (Caps Lock as this window's thread sees it)
//   scans: <each digit's and Enter's press as the control got it: the virtual
//          key and the scan code from the message's lParam, with E0 before
//          it for an extended key, e.g. "34:05 0D:1C">
// then empties the control and the notes. Caps Lock presses, which the test
// makes itself between barcodes, are not noted. Prints "ready" once the
// control has the focus; exits after the number of Enters given as its
// argument (1 by default), or with "timeout" after two minutes.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sink_window.h"

namespace {

std::string keys;
std::string scans;

// A digit's or Enter's press reaching the edit control, as its lParam has it.
void noteScan(const MSG& message) {
  const auto vk = message.wParam;
  if (!((vk >= '0' && vk <= '9') || vk == VK_RETURN)) return;
  const unsigned scan = (message.lParam >> 16) & 0xFF;
  const bool extended = (message.lParam >> 24) & 1;
  char text[16];
  std::snprintf(text, sizeof text, "%s%02X:%s%02X", scans.empty() ? "" : " ", static_cast<unsigned>(vk),
                extended ? "E0" : "", scan);
  scans += text;
}

LRESULT CALLBACK noteKey(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
    if (event->vkCode != VK_CAPITAL) {
      char text[16];
      const bool up = wparam == WM_KEYUP || wparam == WM_SYSKEYUP;
      std::snprintf(text, sizeof text, "%s%c%02lX", keys.empty() ? "" : " ", up ? '-' : '+', event->vkCode);
      keys += text;
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
  int enters = argc > 1 ? std::atoi(argv[1]) : 1;
  const SinkWindow sink = CreateSinkWindow(L"KeyRecordSinkWindow", L"key record sink");
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, noteKey, GetModuleHandleW(nullptr), 0);
  if (!sink.created() || hook == nullptr) {
    PrintLine("error: cannot create the window or the hook");
    return 1;
  }
  FocusSinkWindow(sink, 120'000);
  keys.clear();
  scans.clear();
  PrintLine(GetFocus() == sink.edit ? "ready" : "ready (focus elsewhere)");

  MSG message;
  while (enters > 0 && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == sink.window) {
      PrintLine("timeout");
      break;
    }
    if (message.message == WM_KEYDOWN && message.hwnd == sink.edit) noteScan(message);
    TranslateMessage(&message);
    DispatchMessageW(&message);
    // After the Enter's release, so that its whole stroke is in the notes.
    if (message.message == WM_KEYUP && message.wParam == VK_RETURN && message.hwnd == sink.edit) {
      PrintLine("text: " + Utf8(EditText(sink.edit)));
      PrintLine("keys: " + keys);
      PrintLine(std::string("caps: ") + ((GetKeyState(VK_CAPITAL) & 1) ? "on" : "off"));
      PrintLine("scans: " + scans);
      SetWindowTextW(sink.edit, L"");
      keys.clear();
      scans.clear();
      --enters;
    }
  }
  UnhookWindowsHookEx(hook);
  DestroyWindow(sink.window);
  return 0;
}
