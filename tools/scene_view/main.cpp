// Shows the fixed test scene.
//
//   scene_view --headless out.png [--scale S]   paints one frame into a PNG
//   scene_view --window [--scale S]             shows it in a native window
//              [--clicks N]                     ... and ends after N clicks
//   scene_view --bench N [--scale S]            paints N frames, prints times
//   --bundled-fonts                             never the system's fonts
// On Windows a window takes the system's DPI instead of --scale.
//
// In a window it prints "frame N" after each frame it paints, "ready X Y W H"
// (the view's screen rectangle in physical pixels) once the first frame is
// on screen, and "clicked NAME" for each click on a button; the render tests
// read these lines. The view is a child of a top-level window, as in the host.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plovren/headless_view.h"
#include "plovren/text.h"
#include "plovren/ui_thread.h"
#include "test_scene.h"

#ifdef _WIN32
#include <windows.h>

#include "plovren/win32_view.h"
#else
#include <X11/Xlib.h>

#include <condition_variable>
#include <mutex>

#include "plovren/x11_view.h"
#endif

namespace {

struct Options {
  std::string headless_png;
  bool window = false;
  int clicks = 0;  // end after this many clicks; 0: when the window closes
  int bench_frames = 0;
  float scale = 1;
};

int run_headless(const Options& o) {
  plovren::HeadlessView view({scene::kWidth, scene::kHeight}, o.scale);
  scene::TestScene client;
  view.set_client(&client);
  view.pump();
  if (!view.save_frame_png(o.headless_png)) {
    std::fprintf(stderr, "scene_view: cannot write %s\n", o.headless_png.c_str());
    return 1;
  }
  return 0;
}

// Paints the scene repeatedly; frames are requested one after another, so
// every frame does the full work of a dirty screen.
class RepaintingScene : public scene::TestScene {
 public:
  void attach(plovren::FrameHost& host) override {
    host_ = &host;
    TestScene::attach(host);
  }
  void paint(plovren::Canvas& canvas) override {
    auto start = std::chrono::steady_clock::now();
    TestScene::paint(canvas);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    host_->request_frame();
  }
  std::vector<double> times;

 private:
  plovren::FrameHost* host_ = nullptr;
};

int run_bench(const Options& o) {
  plovren::HeadlessView view({scene::kWidth, scene::kHeight}, o.scale);
  RepaintingScene client;
  view.set_client(&client);
  // One frame per 1/60 s of stepped time.
  view.advance(std::chrono::milliseconds(1000 * o.bench_frames / 60 + 1));
  std::vector<double> t = client.times;
  if (t.size() < 2) return 1;
  t.erase(t.begin());  // the first frame rasterises the glyphs
  std::sort(t.begin(), t.end());
  std::printf("scene %dx%d at scale %.2f: %zu frames, median %.3f ms, max %.3f ms (first %.3f ms)\n",
              view.frame().width(), view.frame().height(), o.scale, t.size(), t[t.size() / 2], t.back(),
              client.times.front());
  return 0;
}

void report(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

#ifdef _WIN32

LRESULT CALLBACK frame_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

int run_window(const Options& o) {
  // Physical pixels, as the host has them; the view reads the DPI itself.
  SetProcessDPIAware();
  HDC screen = GetDC(nullptr);
  float scale = static_cast<float>(GetDeviceCaps(screen, LOGPIXELSX)) / 96.0f;
  ReleaseDC(nullptr, screen);
  WNDCLASSW wc{};
  wc.lpfnWndProc = frame_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PLOVREN_SCENE_VIEW";
  RegisterClassW(&wc);
  // A borderless window at the screen's corner: its client area is where
  // the tests take their screenshots.
  int width = static_cast<int>(scene::kWidth * scale + 0.5f), height = static_cast<int>(scene::kHeight * scale + 0.5f);
  HWND top = CreateWindowExW(0, wc.lpszClassName, L"scene_view", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                             nullptr, wc.hInstance, nullptr);
  if (!top) return 1;

  plovren::UiThread ui;
  scene::TestScene client;
  auto view = std::make_unique<plovren::Win32View>(ui.loop(), top);
  if (!view->hwnd()) return 1;
  bool first = true;
  view->set_on_painted([&] {
    if (!first) return;
    first = false;
    POINT origin{0, 0};
    ClientToScreen(view->hwnd(), &origin);
    RECT r{};
    GetClientRect(view->hwnd(), &r);
    char line[96];
    std::snprintf(line, sizeof line, "ready %ld %ld %ld %ld", origin.x, origin.y, r.right, r.bottom);
    report(line);
  });
  int clicks = 0;
  client.on_click = [&](const std::string& name) {
    report(("clicked " + name).c_str());
    if (++clicks == o.clicks) PostMessageW(top, WM_CLOSE, 0, 0);
  };
  plovren::Win32View* raw = view.get();
  client.on_frame = [](int n) { report(("frame " + std::to_string(n)).c_str()); };
  ui.loop().post([raw, &client] { raw->set_client(&client); });

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  ui.stop();
  view.reset();
  return 0;
}

#else

int run_window(const Options& o) {
  // The host's part: a plain top-level window at the screen's corner, on a
  // connection of its own.
  Display* host = XOpenDisplay(nullptr);
  if (!host) return 1;
  int width = static_cast<int>(scene::kWidth * o.scale + 0.5f),
      height = static_cast<int>(scene::kHeight * o.scale + 0.5f);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // no window manager decorations or placement
  Window top = XCreateWindow(host, DefaultRootWindow(host), 0, 0, width, height, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect, &attributes);
  XMapWindow(host, top);
  XSync(host, False);

  plovren::UiThread ui;
  scene::TestScene client;
  auto owned_view =
      std::make_unique<plovren::X11View>(ui.loop(), top, plovren::Size{scene::kWidth, scene::kHeight}, o.scale);
  plovren::X11View& view = *owned_view;
  if (!view.valid()) return 1;
  std::mutex mutex;
  std::condition_variable done;
  bool closing = false;
  auto close = [&] {
    std::lock_guard lock(mutex);
    closing = true;
    done.notify_all();
  };
  bool first = true;
  view.set_on_presented([&] {
    if (!first) return;
    first = false;
    // Where the window landed on the screen (no window manager on Xvfb:
    // where we put it).
    Display* display = XOpenDisplay(nullptr);
    int x = 0, y = 0;
    Window child;
    XWindowAttributes a{};
    if (display) {
      XTranslateCoordinates(display, view.window(), DefaultRootWindow(display), 0, 0, &x, &y, &child);
      XGetWindowAttributes(display, view.window(), &a);
      XCloseDisplay(display);
    }
    char line[96];
    std::snprintf(line, sizeof line, "ready %d %d %d %d", x, y, a.width, a.height);
    report(line);
  });
  view.set_on_close_request(close);
  int clicks = 0;
  client.on_click = [&](const std::string& name) {
    report(("clicked " + name).c_str());
    if (++clicks == o.clicks) close();
  };
  client.on_frame = [](int n) { report(("frame " + std::to_string(n)).c_str()); };
  ui.loop().post([&] { view.set_client(&client); });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return closing; });
  lock.unlock();
  ui.stop();
  owned_view.reset();
  XDestroyWindow(host, top);
  XCloseDisplay(host);
  return 0;
}

#endif

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless" && i + 1 < argc) {
      o.headless_png = argv[++i];
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--clicks" && i + 1 < argc) {
      o.clicks = std::atoi(argv[++i]);
    } else if (a == "--bench" && i + 1 < argc) {
      o.bench_frames = std::atoi(argv[++i]);
    } else if (a == "--scale" && i + 1 < argc) {
      o.scale = static_cast<float>(std::atof(argv[++i]));
    } else if (a == "--bundled-fonts") {
      plovren::Fonts::instance().use_system_fonts(false);
    } else {
      std::fprintf(stderr,
                   "usage: scene_view --headless out.png | --window [--clicks N] | --bench N "
                   "[--scale S] [--bundled-fonts]\n");
      return 2;
    }
  }
  if (o.scale <= 0) o.scale = 1;
  if (!o.headless_png.empty()) return run_headless(o);
  if (o.bench_frames > 0) return run_bench(o);
  if (o.window) return run_window(o);
  o.headless_png = "scene.png";
  return run_headless(o);
}
