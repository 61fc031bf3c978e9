// The C API of the engine library for the Windows host (plovren_windows.h).
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "plovren/hosted_engine.h"
#include "plovren/plovren_windows.h"
#include "plovren/text.h"
#include "plovren/utf.h"
#include "plovren/win32_view.h"
#include "win32_platform_runner.h"

struct PlovrenDesktopEngine {
  std::unique_ptr<plovren::HostedEngine> hosted;
  // The view once the controller made it; it outlives the UI loop, so work
  // posted to the loop may use it.
  plovren::Win32View* view = nullptr;
};

struct PlovrenDesktopViewController {
  PlovrenDesktopEngine* engine = nullptr;  // owned
  HWND holder = nullptr;                   // the view's parent until the host adopts it
};

namespace {

// Relative paths in the project are taken from the folder of the executable,
// so the program works whatever the current folder is.
std::string resolve(const wchar_t* path) {
  if (!path) return {};
  std::wstring p(path);
  const bool absolute = (p.size() > 1 && p[1] == L':') || (!p.empty() && (p[0] == L'\\' || p[0] == L'/'));
  if (!absolute) {
    wchar_t exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe, n);
    auto slash = dir.find_last_of(L"\\/");
    if (slash != std::wstring::npos) p = dir.substr(0, slash + 1) + p;
  }
  return plovren::wide_to_utf8(p);
}

constexpr wchar_t kHolderClass[] = L"PlovrenViewHolder";

HWND create_holder(int width, int height) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kHolderClass;
  RegisterClassW(&window_class);
  // Hidden and never shown: it only gives the view its first size.
  return CreateWindowExW(0, kHolderClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// The engine's own order: the application, the view, the platform work
// still queued, the engine; the holder window after its view.
void destroy(PlovrenDesktopEngine* engine, HWND holder) {
  delete engine;
  if (holder) DestroyWindow(holder);
}

}  // namespace

extern "C" {

PlovrenDesktopEngineRef PlovrenDesktopEngineCreate(const PlovrenDesktopEngineProperties* properties) {
  if (!properties) return nullptr;
  plovren::EngineProject project;
  project.asset_folder = resolve(properties->assets_path);
  project.icu_data_path = resolve(properties->icu_data_path);
  project.app_path = resolve(properties->app_library_path);
  for (int i = 0; i < properties->entry_argument_count && properties->entry_arguments; ++i)
    project.arguments.emplace_back(properties->entry_arguments[i] ? properties->entry_arguments[i] : "");
  auto* engine = new PlovrenDesktopEngine;
  engine->hosted =
      std::make_unique<plovren::HostedEngine>(std::move(project), std::make_unique<plovren::Win32PlatformRunner>());
  return engine;
}

PlovrenDesktopViewControllerRef PlovrenDesktopViewControllerCreate(int width, int height,
                                                                   PlovrenDesktopEngineRef engine) {
  if (!engine) return nullptr;
  auto controller = std::make_unique<PlovrenDesktopViewController>();
  controller->engine = engine;
  controller->holder = create_holder(width, height);
  plovren::Engine& core = engine->hosted->engine();
  HWND holder = controller->holder;
  // The host writes the one line about a failure; the reason stays out of
  // standard error so that the host's message is all there is.
  const bool started =
      holder && engine->hosted->start([&](plovren::EventLoop& ui_loop) -> std::unique_ptr<plovren::View> {
        auto view = std::make_unique<plovren::Win32View>(ui_loop, holder);
        HWND view_window = view->hwnd();
        if (!view_window) return nullptr;
        core.plugins().set_top_level_window_provider(
            [view_window] { return reinterpret_cast<std::intptr_t>(GetAncestor(view_window, GA_ROOT)); });
        engine->view = view.get();
        return view;
      });
  if (!started) {
    engine->view = nullptr;
    destroy(engine, holder);
    return nullptr;
  }
  return controller.release();
}

void PlovrenDesktopViewControllerDestroy(PlovrenDesktopViewControllerRef controller) {
  if (!controller) return;
  // The view goes with the engine, before the window that holds it.
  destroy(controller->engine, controller->holder);
  delete controller;
}

PlovrenDesktopEngineRef PlovrenDesktopViewControllerGetEngine(PlovrenDesktopViewControllerRef controller) {
  return controller ? controller->engine : nullptr;
}

PlovrenDesktopViewRef PlovrenDesktopViewControllerGetView(PlovrenDesktopViewControllerRef controller) {
  return controller && controller->engine->view ? reinterpret_cast<PlovrenDesktopViewRef>(controller->engine->view)
                                                : nullptr;
}

HWND PlovrenDesktopViewGetHWND(PlovrenDesktopViewRef view) {
  return view ? reinterpret_cast<plovren::Win32View*>(view)->hwnd() : nullptr;
}

bool PlovrenDesktopViewControllerHandleTopLevelWindowProc(PlovrenDesktopViewControllerRef controller, HWND hwnd,
                                                          UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // The host's close path runs on WM_DESTROY; nobody may swallow it.
  if (!controller || message == WM_DESTROY) return false;
  std::intptr_t r = 0;
  if (!controller->engine->hosted->engine().plugins().dispatch_window_message(reinterpret_cast<std::intptr_t>(hwnd),
                                                                              message, wparam, lparam, &r))
    return false;
  if (result) *result = r;
  return true;
}

void PlovrenDesktopEngineReloadSystemFonts(PlovrenDesktopEngineRef engine) {
  if (!engine) return;
  // Glyphs are cached on the UI thread: forget them there, then paint the
  // texts already on screen again with the fonts as they are now.
  plovren::Win32View* view = engine->view;
  engine->hosted->engine().loop().post([view] {
    plovren::Fonts::instance().reload();
    if (view) view->repaint();
  });
}

PlovrenDesktopPluginRegistryRef PlovrenDesktopEngineGetPluginRegistry(PlovrenDesktopEngineRef engine) {
  return engine ? reinterpret_cast<PlovrenDesktopPluginRegistryRef>(&engine->hosted->engine().plugins()) : nullptr;
}

PlovrenPluginRegistrarRef PlovrenDesktopPluginRegistryGetRegistrarForPlugin(PlovrenDesktopPluginRegistryRef registry,
                                                                            const char* plugin_name) {
  if (!registry || !plugin_name) return nullptr;
  return reinterpret_cast<plovren::PluginRegistry*>(registry)->registrar(plugin_name);
}

UINT PlovrenDesktopGetDpiForMonitor(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static HMODULE shcore = LoadLibraryA("shcore.dll");
  static auto get_dpi =
      shcore ? reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
             : nullptr;
  if (get_dpi && monitor) {
    UINT x = 0, y = 0;
    if (SUCCEEDED(get_dpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x > 0) return x;
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void PlovrenDesktopResyncOutputStreams(void) {
  // The engine shares the C runtime's streams with the host; make the C++
  // streams follow them again and drop any error state from before.
  std::ios::sync_with_stdio(true);
  std::cout.clear();
  std::cerr.clear();
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // extern "C"
