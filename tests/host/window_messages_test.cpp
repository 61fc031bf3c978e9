// The host's windows driven in this process, message by message: activation
// focuses the content, a DPI change takes the suggested rectangle, minimising
// leaves the content its size, the quit message follows the flag, the
// plugins are registered in their fixed order at the right moment, and a
// font change repaints what is on screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine_window.h"
#include "host_layout.h"
#include "plugin_entries.h"
#include "win32_window.h"
#include "window_probe.h"

using namespace std::chrono_literals;

namespace {

// Runs this thread's messages until `ready` holds or the deadline passes.
template <typename Ready>
bool PumpUntil(Ready ready, std::chrono::milliseconds limit) {
  return PollUntil(
      [&] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
        return ready();
      },
      limit);
}

// A WM_QUIT already waiting in this thread's queue (removed).
bool TakeQuitMessage(WPARAM* code) {
  MSG message;
  if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  *code = message.wParam;
  return true;
}

HWND MakeChild(HWND parent, const wchar_t* class_name) {
  return CreateWindowExW(0, class_name, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

class HostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    BecomeDpiAware();
    ASSERT_TRUE(window_.Open(L"host window test", 10, 10, 640, 480));
    content_ = MakeChild(window_.GetHandle(), L"STATIC");
    ASSERT_NE(content_, nullptr);
    window_.SetContent(content_);
  }

  Win32Window window_;
  HWND content_ = nullptr;
};

TEST_F(HostWindow, ActivationGivesTheContentTheFocus) {
  // Somewhere else first, so that only the activation can bring it back.
  HWND other = MakeChild(window_.GetHandle(), L"BUTTON");
  SetFocus(other);
  ASSERT_EQ(GetFocus(), other);
  SendMessageW(window_.GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), content_);
}

TEST_F(HostWindow, DpiChangeTakesTheSuggestedRectangleAndTheContentFollows) {
  const RECT suggested{123, 45, 123 + 971, 45 + 613};
  SendMessageW(window_.GetHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(OuterBox(window_.GetHandle()), (WindowBox{123, 45, 971, 613}));
  const WindowBox client = ClientBox(window_.GetHandle());
  EXPECT_EQ(ChildBox(content_), client) << "the content does not cover the new client area";
}

TEST_F(HostWindow, MinimisingKeepsTheContentsSizeAndRestoringCoversTheClientArea) {
  const WindowBox before = ChildBox(content_);
  ASSERT_GT(before.width, 0);
  ShowWindow(window_.GetHandle(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window_.GetHandle()));
  const WindowBox minimised = ChildBox(content_);
  EXPECT_EQ(minimised.width, before.width) << "the content was given the minimised window's size";
  EXPECT_EQ(minimised.height, before.height);
  ShowWindow(window_.GetHandle(), SW_RESTORE);
  ASSERT_FALSE(IsIconic(window_.GetHandle()));
  EXPECT_EQ(ChildBox(content_), ClientBox(window_.GetHandle()));
}

TEST(HostWindowClose, PostsTheQuitMessageOnlyWhenAskedTo) {
  BecomeDpiAware();
  for (bool quit_when_closed : {false, true}) {
    SCOPED_TRACE(quit_when_closed ? "quit when closed on" : "quit when closed off");
    WPARAM code = 99;
    while (TakeQuitMessage(&code)) {
    }
    Win32Window window;
    ASSERT_TRUE(window.Open(L"host close test", 10, 10, 320, 240));
    window.SetQuitWhenClosed(quit_when_closed);
    DestroyWindow(window.GetHandle());
    EXPECT_EQ(window.GetHandle(), nullptr) << "WM_DESTROY did not clear the handle";
    // PostQuitMessage takes effect at once for this thread's queue.
    code = 99;
    EXPECT_EQ(TakeQuitMessage(&code), quit_when_closed);
    if (quit_when_closed) {
      EXPECT_EQ(code, 0u);
    }
  }
}

// --- the engine window ----------------------------------------------------

std::filesystem::path AppFolder(const wchar_t* name) { return OutputFolder() / name; }

EngineProject ProjectWith(const wchar_t* app_folder) {
  EngineProject project;
  project.asset_folder = (OutputFolder() / L"data" / L"plovren_assets").wstring();
  project.icu_data_path = (OutputFolder() / L"data" / L"icudtl.dat").wstring();
  project.app_library_path = (AppFolder(app_folder) / L"app.so").wstring();
  return project;
}

// What each registration saw, in call order.
struct Registration {
  const char* name;
  PlovrenPluginRegistrarRef registrar;
  bool view_exists;      // the engine's view window was there
  bool content_not_yet;  // the host window had no child yet
};
std::vector<Registration> g_registrations;
const Win32Window* g_registering_window = nullptr;

bool EngineViewExists() {
  bool found = false;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND top, LPARAM out) -> BOOL {
        if (FindWindowExW(top, nullptr, L"PLOVREN_ENGINE_VIEW", nullptr)) *reinterpret_cast<bool*>(out) = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

template <int index>
void Record(PlovrenPluginRegistrarRef registrar) {
  g_registrations.push_back({kNativePlugins[index].name, registrar, EngineViewExists(),
                             GetWindow(g_registering_window->GetHandle(), GW_CHILD) == nullptr});
}

// The host's own list, with recorders in place of the libraries' entries.
const plovren_plugins::NativePluginEntry kRecorders[] = {
    {kNativePlugins[0].name, &Record<0>}, {kNativePlugins[1].name, &Record<1>}, {kNativePlugins[2].name, &Record<2>},
    {kNativePlugins[3].name, &Record<3>}, {kNativePlugins[4].name, &Record<4>}, {kNativePlugins[5].name, &Record<5>},
};

TEST(EngineWindowPlugins, TheSixAreRegisteredOnceInTheFixedOrderBetweenViewAndContent) {
  // The order and the libraries behind the names.
  const std::vector<std::pair<std::string, void (*)(PlovrenPluginRegistrarRef)>> fixed = {
      {"network_status", &NetworkStatusPluginRegisterWithRegistrar},
      {"device_info", &DeviceInfoPluginRegisterWithRegistrar},
      {"address_lookup", &AddressLookupPluginRegisterWithRegistrar},
      {"screen_info", &ScreenInfoPluginRegisterWithRegistrar},
      {"url_launcher", &UrlLauncherPluginRegisterWithRegistrar},
      {"window_manager", &WindowManagerPluginRegisterWithRegistrar},
  };
  ASSERT_EQ(std::size(kNativePlugins), fixed.size());
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    EXPECT_EQ(kNativePlugins[i].name, fixed[i].first) << "position " << i;
    EXPECT_EQ(kNativePlugins[i].register_with_registrar, fixed[i].second) << "position " << i;
  }

  BecomeDpiAware();
  g_registrations.clear();
  EngineWindow window(ProjectWith(L"host_stub"), kRecorders);
  g_registering_window = &window;
  ASSERT_TRUE(window.Open(L"plugin order test", 10, 10, 640, 480));
  ASSERT_EQ(g_registrations.size(), fixed.size());
  HWND view = GetWindow(window.GetHandle(), GW_CHILD);
  ASSERT_NE(view, nullptr) << "the engine's view is not the content";
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    SCOPED_TRACE(fixed[i].first);
    EXPECT_EQ(g_registrations[i].name, fixed[i].first);
    EXPECT_TRUE(g_registrations[i].view_exists) << "registered before the engine's view existed";
    EXPECT_TRUE(g_registrations[i].content_not_yet) << "registered after the view became the content";
    EXPECT_NE(g_registrations[i].registrar, nullptr);
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NE(g_registrations[i].registrar, g_registrations[j].registrar)
          << "shares a registrar with " << fixed[j].first;
  }
  g_registering_window = nullptr;
}

// The painting application's frame count and the size of its latest frame.
struct Frames {
  int count = 0, width = 0, height = 0;
};
Frames PaintedFrames() {
  using Fn = void (*)(int*, int*, int*);
  HMODULE app = GetModuleHandleW((AppFolder(L"host_painting") / L"app.so").c_str());
  auto fn = app ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(app, "PaintingAppFrames"))) : nullptr;
  Frames frames;
  if (fn) fn(&frames.count, &frames.width, &frames.height);
  return frames;
}

TEST(EngineWindowFonts, AFontChangeRepaintsWhatIsOnScreen) {
  BecomeDpiAware();
  EngineWindow window(ProjectWith(L"host_painting"));
  ASSERT_TRUE(window.Open(L"font change test", 10, 10, 640, 480));
  const WindowBox client = ClientBox(window.GetHandle());
  // The application asks for frames only when the view does, so once a
  // frame of the final client size is painted the window is idle.
  ASSERT_TRUE(PumpUntil(
      [&] {
        const Frames frames = PaintedFrames();
        return frames.count > 0 && frames.width == client.width && frames.height == client.height;
      },
      20s))
      << "the application never painted the window at " << client;
  const int before = PaintedFrames().count;

  SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return PaintedFrames().count > before; }, 10s))
      << "no frame was painted after the font change";
}

}  // namespace
