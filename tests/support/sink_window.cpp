/*
 * Builds a plain Win32 window around one edit control, brings it to the front and reads the typed
 * text back as UTF-16 or UTF-8. CreateSinkWindow comes first, and FocusSinkWindow must run on the
 * same thread, since a thread pumps messages only for windows it created. Destroying the window
 * posts WM_QUIT, which ends a GetMessage loop on that thread.
 */
#include "sink_window.h"

#include <cstdio>

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  // Activated again (another window was in front meanwhile), the window gives
  // the focus back to its edit control, as a program with a form does.
  if (message == WM_SETFOCUS) {
    // There is no child yet if focus arrives while CreateSinkWindow is still between its two
    // creation calls.
    if (HWND edit = GetWindow(window, GW_CHILD)) SetFocus(edit);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

SinkWindow CreateSinkWindow(const wchar_t* class_name, const wchar_t* title) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = class_name;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  RegisterClassW(&windowClass);
  SinkWindow sink;
  sink.window = CreateWindowExW(0, class_name, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 120, nullptr,
                                nullptr, instance, nullptr);
  // If only the edit control fails, window stays set and edit is null, so created() is the test
  // for success.
  if (sink.window == nullptr) return {};
  sink.edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 360, 28,
                              sink.window, nullptr, instance, nullptr);
  return sink;
}

void FocusSinkWindow(const SinkWindow& sink, UINT timeout_ms) {
  ShowWindow(sink.window, SW_SHOW);
  SetForegroundWindow(sink.window);
  SetFocus(sink.edit);
  SetTimer(sink.window, 1, timeout_ms, nullptr);
  MSG message;
  // PeekMessageW returns at once when the queue is empty, so this does not wait for the timer.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::wstring EditText(HWND edit) {
  const int length = GetWindowTextLengthW(edit);
  // One extra unit holds the terminator: "abc" has length 3, needs a buffer of 4, and is cut back
  // to 3.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(edit, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void PrintLine(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Utf8(const std::wstring& text) {
  // WideCharToMultiByte treats a zero length as an error, so empty text never reaches it.
  if (text.empty()) return {};
  // The first call only measures; with an explicit length no terminator is counted, so "é" gives
  // 2.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}
