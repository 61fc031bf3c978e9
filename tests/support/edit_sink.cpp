// edit_sink: a window with a focused single-line edit control, the target of
// the end-to-end typing test. Prints "ready" once the control has the focus;
// when Enter is pressed in it, prints "text: " and the control's text as
// UTF-8 and exits. Gives up after a minute with "timeout".

#include <windows.h>

#include <string>

#include "sink_window.h"

int main() {
  const SinkWindow sink = CreateSinkWindow(L"EditSinkWindow", L"edit sink");
  if (!sink.created()) {
    PrintLine("error: cannot create the window");
    return 1;
  }
  FocusSinkWindow(sink, 60'000);
  PrintLine(GetFocus() == sink.edit ? "ready" : "ready (focus elsewhere)");

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == sink.window) {
      PrintLine("timeout");
      break;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && message.hwnd == sink.edit) {
      PrintLine("text: " + Utf8(EditText(sink.edit)));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DestroyWindow(sink.window);
  return 0;
}
