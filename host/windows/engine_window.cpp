#include "engine_window.h"

#include <cstdio>

EngineWindow::EngineWindow(const EngineProject& project, std::span<const plovren_plugins::NativePluginEntry> plugins)
    : project_(project), plugins_(plugins) {}

EngineWindow::~EngineWindow() { DestroyViewController(); }

void EngineWindow::DestroyViewController() {
  if (!view_controller_) return;
  auto controller = view_controller_;
  view_controller_ = nullptr;
  PlovrenDesktopViewControllerDestroy(controller);
}

bool EngineWindow::AfterCreate() {
  if (!Win32Window::AfterCreate()) return false;

  RECT frame = ClientBounds();
  std::vector<const char*> arguments;
  for (const auto& argument : project_.entry_arguments) arguments.push_back(argument.c_str());
  PlovrenDesktopEngineProperties properties{};
  properties.assets_path = project_.asset_folder.c_str();
  properties.icu_data_path = project_.icu_data_path.c_str();
  properties.app_library_path = project_.app_library_path.c_str();
  properties.entry_argument_count = static_cast<int>(arguments.size());
  properties.entry_arguments = arguments.empty() ? nullptr : arguments.data();

  PlovrenDesktopEngineRef engine = PlovrenDesktopEngineCreate(&properties);
  PlovrenDesktopViewControllerRef controller =
      engine ? PlovrenDesktopViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, engine) : nullptr;
  if (!controller || !PlovrenDesktopViewControllerGetView(controller)) {
    std::fputs("Failed to create view controller.\n", stderr);
    std::fflush(stderr);
  }
  DestroyViewController();
  view_controller_ = controller;
  if (!view_controller_ || !PlovrenDesktopViewControllerGetEngine(view_controller_) ||
      !PlovrenDesktopViewControllerGetView(view_controller_))
    return false;

  RegisterNativePlugins(PlovrenDesktopEngineGetPluginRegistry(PlovrenDesktopViewControllerGetEngine(view_controller_)));
  SetContent(PlovrenDesktopViewGetHWND(PlovrenDesktopViewControllerGetView(view_controller_)));
  return true;
}

void EngineWindow::RegisterNativePlugins(PlovrenDesktopPluginRegistryRef registry) {
  for (const auto& plugin : plugins_)
    plugin.register_with_registrar(PlovrenDesktopPluginRegistryGetRegistrarForPlugin(registry, plugin.name));
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (view_controller_) {
    LRESULT result = 0;
    if (PlovrenDesktopViewControllerHandleTopLevelWindowProc(view_controller_, window, message, wparam, lparam,
                                                             &result))
      return result;
  }
  if (message == WM_FONTCHANGE && view_controller_)
    PlovrenDesktopEngineReloadSystemFonts(PlovrenDesktopViewControllerGetEngine(view_controller_));
  // The engine (and with it the relay) ends when the close is asked for, not
  // once the window is gone: destroying a shown window hides it first, which
  // can take a while (under Wine up to two seconds of waiting for a window
  // manager), and in that time nothing may be served or typed any more.
  //
  // A user closes with the title bar's button or Alt+F4, which makes this
  // window the foreground one, and the engine's shutdown still types the
  // barcode in progress (and those already answered): hidden first, the
  // window hands the activation back to the window the user worked in, where
  // those keys belong. The typing holds its keys while one of our windows
  // has the focus, so none is lost in between.
  if (message == WM_CLOSE) {
    if (IsWindowVisible(window)) ShowWindow(window, SW_HIDE);
    DestroyViewController();
  }
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineWindow::BeforeTeardown() {
  DestroyViewController();
  Win32Window::BeforeTeardown();
}
