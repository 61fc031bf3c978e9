#pragma once
// The top-level window that embeds the engine: starts it with the project
// when the native window exists, registers the native plugins, makes the
// engine's view the content, and shuts the engine down on WM_CLOSE, hidden
// first (see HandleMessage), or on WM_DESTROY.

#include <span>

#include "engine_project.h"
#include "plovren/plovren_windows.h"
#include "plugin_entries.h"
#include "win32_window.h"

class EngineWindow : public Win32Window {
 public:
  // `plugins` are registered in their order; the host's are the six native ones.
  explicit EngineWindow(const EngineProject& project,
                        std::span<const plovren_plugins::NativePluginEntry> plugins = kNativePlugins);
  ~EngineWindow() override;

 protected:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  bool AfterCreate() override;
  void BeforeTeardown() override;

 private:
  void RegisterNativePlugins(PlovrenDesktopPluginRegistryRef registry);
  void DestroyViewController();

  EngineProject project_;
  std::span<const plovren_plugins::NativePluginEntry> plugins_;
  PlovrenDesktopViewControllerRef view_controller_ = nullptr;
};
