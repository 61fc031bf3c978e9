// key_record_sink: a window with a focused single-line edit control that
// notes every key event reaching the desktop (a low-level keyboard hook) and,
// each time Enter is pressed in the control, prints three lines:
//   text: <the control's text, UTF-8>
//   keys: <each event as "+" or "-" and the virtual key in hex, e.g. "+34 -34">
//   caps: <on|off>   (Caps Lock as this window's thread sees it)
// then empties the control and the notes. Caps Lock presses, which the test
// makes itself between barcodes, are not noted. Prints "ready" once the
// control has the focus; exits after the number of Enters given as its
// argument (1 by default), or with "timeout" after two minutes.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

HWND edit = nullptr;
std::string keys;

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

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void printLine(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int enters = argc > 1 ? std::atoi(argv[1]) : 1;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"KeyRecordSinkWindow";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, L"KeyRecordSinkWindow", L"key record sink", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                400, 120, nullptr, nullptr, instance, nullptr);
  edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 360, 28, window,
                         nullptr, instance, nullptr);
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, noteKey, instance, 0);
  if (window == nullptr || edit == nullptr || hook == nullptr) {
    printLine("error: cannot create the window or the hook");
    return 1;
  }
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(edit);
  SetTimer(window, 1, 120'000, nullptr);

  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  keys.clear();
  printLine(GetFocus() == edit ? "ready" : "ready (focus elsewhere)");

  while (enters > 0 && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == window) {
      printLine("timeout");
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    // After the Enter's release, so that its whole stroke is in the notes.
    if (message.message == WM_KEYUP && message.wParam == VK_RETURN && message.hwnd == edit) {
      const int length = GetWindowTextLengthW(edit);
      std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
      GetWindowTextW(edit, text.data(), length + 1);
      text.resize(static_cast<std::size_t>(length));
      printLine("text: " + utf8(text));
      printLine("keys: " + keys);
      printLine(std::string("caps: ") + ((GetKeyState(VK_CAPITAL) & 1) ? "on" : "off"));
      SetWindowTextW(edit, L"");
      keys.clear();
      --enters;
    }
  }
  UnhookWindowsHookEx(hook);
  DestroyWindow(window);
  return 0;
}
