// The Linux host: the same engine, application and plugins as on Windows, in
// an X11 window. Mirrors the Windows host: a top-level window at (10, 10) of
// 1280 x 720, the engine view filling it, the six plugins registered in the
// same order, exit code 0 after the window was closed and 1 when it could
// not be opened. One copy runs per display: a second start brings the first
// copy's window forward and ends with 0. A command line it cannot take ends
// it with 2 and a usage line.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host_arguments.h"
#include "plovren/hosted_engine.h"
#include "plovren/x11_view.h"
#include "plugin_entries.h"
#include "single_instance.h"
#include "window_identity.h"
#include "x11_platform_runner.h"

namespace {

std::string executable_folder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<std::size_t>(n));
  return p.substr(0, p.find_last_of('/'));
}

volatile std::sig_atomic_t g_interrupted = 0;

XErrorHandler g_default_error_handler = nullptr;

// Another X client may destroy the window at any moment (a window list's
// "kill", a script): the requests on it, and on the view inside it, that are
// already on their way then fail with BadWindow or BadDrawable. That is the
// end of the window, which the DestroyNotify reports, not a fault that ends
// the process; every other error still does, as by default.
int IgnoreErrorsOnGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return g_default_error_handler(display, error);
}

}  // namespace

int main(int argc, char** argv) {
  // From the first moment: a stop asked for while the engine starts ends the
  // host as cleanly as one asked for later.
  std::signal(SIGINT, [](int) { g_interrupted = 1; });
  std::signal(SIGTERM, [](int) { g_interrupted = 1; });
  HostArguments arguments = ParseHostArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!arguments.error.empty()) {
    std::fprintf(stderr, "korvel_ai_hid_plugin: %s\n%s", arguments.error.c_str(), kHostUsage);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("Cannot open the X display.\n", stderr);
    return 1;
  }
  g_default_error_handler = XSetErrorHandler(IgnoreErrorsOnGoneWindows);
  if (Window running = RunningCopyWindow(display); running != None) {
    BringForward(display, running);
    XCloseDisplay(display);
    return 0;
  }
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 10, 10, 1280, 720, 0,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
  // Of two copies started together, the one that claims the display first
  // runs; the other brings it forward like any later start.
  if (!ClaimRunningCopy(display, window)) {
    XDestroyWindow(display, window);
    if (Window running = RunningCopyWindow(display); running != None) BringForward(display, running);
    XCloseDisplay(display);
    return 0;
  }
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &delete_window, 1);
  SetWindowIdentity(display, window);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  XFlush(display);

  const std::string data = executable_folder() + "/data";
  plovren::EngineProject project{data + "/plovren_assets", data + "/icudtl.dat", data + "/app.so", {}};
  project.arguments = std::move(arguments.entry_arguments);

  auto runner = std::make_unique<X11PlatformRunner>();
  X11PlatformRunner& platform = *runner;
  auto hosted = std::make_unique<plovren::HostedEngine>(std::move(project), std::move(runner));
  hosted->engine().plugins().set_top_level_window(static_cast<std::intptr_t>(window));
  const bool started = hosted->start([window](plovren::EventLoop& ui_loop) -> std::unique_ptr<plovren::View> {
    auto view = std::make_unique<plovren::X11View>(ui_loop, window, plovren::Size{1280, 720});
    if (!view->valid()) return nullptr;
    return view;
  });
  if (!started) {
    if (!hosted->error().empty()) std::fprintf(stderr, "%s\n", hosted->error().c_str());
    std::fputs("Failed to create view controller.\n", stderr);
    hosted.reset();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 1;
  }
  for (const auto& plugin : kNativePlugins)
    plugin.register_with_registrar(hosted->engine().plugins().registrar(plugin.name));

  // A close asked for by the window manager and a window destroyed by
  // another client both end the host as a closed window does, with 0.
  bool open = true, destroyed = false;
  while (open && !g_interrupted) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == delete_window) open = false;
      if (event.type == SelectionRequest) RefuseSelectionRequest(display, event.xselectionrequest);
      if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
        destroyed = true;
        open = false;
      }
    }
    if (open) platform.wait_and_run(ConnectionNumber(display));
  }

  // As on Windows: the engine (and with it the relay) ends before the window,
  // which is unmapped first: the keys that the exit still types then go to
  // the window the window manager gives the focus to, where the user worked,
  // and not to this one, whose events nobody reads any more.
  if (!destroyed) {
    XUnmapWindow(display, window);
    XSync(display, False);
  }
  hosted.reset();
  if (!destroyed) XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
