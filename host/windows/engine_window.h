#pragma once
// The top-level window that embeds the engine: starts it with the project
// when the native window exists, registers the native plugins, makes the
// engine's view the content, and shuts the engine down on WM_DESTROY.

#include "engine_project.h"
#include "plovren/plovren_windows.h"
#include "win32_window.h"

class EngineWindow : public Win32Window {
 public:
  explicit EngineWindow(const EngineProject& project);
  ~EngineWindow() override;

 protected:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  bool AfterCreate() override;
  void BeforeTeardown() override;

 private:
  static void RegisterNativePlugins(PlovrenDesktopPluginRegistryRef registry);
  void DestroyViewController();

  EngineProject project_;
  PlovrenDesktopViewControllerRef view_controller_ = nullptr;
};
