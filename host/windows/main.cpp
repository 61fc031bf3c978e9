// The host's process entry: one copy per session, console, COM, the engine
// project, the window, and the message loop. Returns 0 after the window was
// closed, and at once when another copy already runs (whose window it
// brings to the front); 1 when the window could not be opened.

#include <windows.h>
#include <objbase.h>

#include "engine_window.h"
#include "single_instance.h"
#include "utils.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) OpenDebugConsole();

  SingleInstance instance;
  if (!instance.IsFirst()) {
    // The other copy may have started a moment ago and not show its window yet.
    if (HWND running = FindRunningCopyWindow(std::chrono::seconds(5))) BringForward(running);
    return EXIT_SUCCESS;
  }

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  EngineProject project = EngineProject::FromBaseFolder(L"data");
  project.entry_arguments = CollectEntryArguments();

  EngineWindow window(project);
  if (!window.Open(L"korvel_ai_hid_plugin", 10, 10, 1280, 720)) return EXIT_FAILURE;
  window.SetQuitWhenClosed(true);
  MarkRunningCopyWindow(window.GetHandle());

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  return EXIT_SUCCESS;
}
