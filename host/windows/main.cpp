// The host's process entry: console, COM, the engine project, the window,
// and the message loop. Returns 0 after the window was closed, 1 when it
// could not be opened.

#include <windows.h>
#include <objbase.h>

#include "engine_window.h"
#include "utils.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) OpenDebugConsole();

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  EngineProject project = EngineProject::FromBaseFolder(L"data");
  project.entry_arguments = CollectEntryArguments();

  EngineWindow window(project);
  if (!window.Open(L"korvel_ai_hid_plugin", 10, 10, 1280, 720)) return EXIT_FAILURE;
  window.SetQuitWhenClosed(true);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  return EXIT_SUCCESS;
}
