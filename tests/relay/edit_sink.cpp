// edit_sink: a window with a focused single-line edit control, the target of
// the end-to-end typing test. Prints "ready" once the control has the focus;
// when Enter is pressed in it, prints "text: " and the control's text as
// UTF-8 and exits. Gives up after a minute with "timeout".

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HWND edit = nullptr;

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

int main() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"EditSinkWindow";
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, L"EditSinkWindow", L"edit sink", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 120,
                                nullptr, nullptr, instance, nullptr);
  edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 360, 28, window,
                         nullptr, instance, nullptr);
  if (window == nullptr || edit == nullptr) {
    printLine("error: cannot create the window");
    return 1;
  }
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(edit);
  SetTimer(window, 1, 60'000, nullptr);

  // Let the window settle (activation, focus) before the driver types.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  printLine(GetFocus() == edit ? "ready" : "ready (focus elsewhere)");

  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == window) {
      printLine("timeout");
      break;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && message.hwnd == edit) {
      const int length = GetWindowTextLengthW(edit);
      std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
      GetWindowTextW(edit, text.data(), length + 1);
      text.resize(static_cast<std::size_t>(length));
      printLine("text: " + utf8(text));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DestroyWindow(window);
  return 0;
}
