#include "plovren/x11_view.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "plovren/frame_handover.h"
#include "plovren/settled_frame.h"

namespace plovren {

// The window's side of the view; the frames and what the UI thread shares
// with the view's thread are in `frames`.
struct X11View::Impl {
  Display* display = nullptr;
  Window window = 0, parent = 0;
  GC gc = nullptr;
  Atom wm_delete = 0;
  Atom settled_atom = 0;
  int wake[2] = {-1, -1};
  std::thread thread;
  std::atomic<bool> quitting{false};
  bool window_gone = false;  // the view's thread, then the destructor

  std::mutex mutex;  // guards the fields below
  float pixel_ratio = 1;
  int width = 0, height = 0;  // physical size of the window

  std::function<void()> on_presented, on_close_request;

  // A finished frame wakes the view's thread, which puts it on the window.
  FrameHandover frames;

  // The end of the screen at rest wakes the thread too: it withdraws the
  // published checksum (Xlib is this thread's alone).
  explicit Impl(EventLoop& loop)
      : frames(
            loop, [this] { wake_thread(); }, [this] { wake_thread(); }) {}

  void wake_thread() {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(wake[1], &byte, 1);
  }

  void post_metrics() {
    WindowMetrics m;
    {
      std::lock_guard lock(mutex);
      m.pixel_ratio = pixel_ratio;
      m.size = {static_cast<float>(width) / pixel_ratio, static_cast<float>(height) / pixel_ratio};
    }
    frames.post_metrics(m);
  }

  void post_pointer(PointerEvent::Kind kind, int x, int y, unsigned button) {
    float ratio;
    {
      std::lock_guard lock(mutex);
      ratio = pixel_ratio;
    }
    auto which = button == 3   ? PointerEvent::Button::secondary
                 : button == 2 ? PointerEvent::Button::middle
                               : PointerEvent::Button::primary;
    frames.post_pointer({kind, {static_cast<float>(x) / ratio, static_cast<float>(y) / ratio}, which});
  }

  // The view's thread.
  void put_front() {
    if (window_gone) return;
    bool shown = false;
    {
      auto front = frames.front();
      Bitmap& frame = front.bitmap();
      if (frame.width() > 0) {
        // The frame's memory is already what a 24-bit TrueColor ZPixmap
        // holds (0x00RRGGBB per little-endian word); the image borrows it.
        XImage* image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 24, ZPixmap, 0,
                                     reinterpret_cast<char*>(frame.pixels().data()), frame.width(), frame.height(), 32,
                                     frame.width() * 4);
        if (image) {
          XPutImage(display, window, gc, image, 0, 0, 0, 0, frame.width(), frame.height());
          image->data = nullptr;
          XDestroyImage(image);
          shown = true;
        }
      }
      // After the picture in the same request stream: a reader of the
      // property finds the picture on the server already.
      const unsigned long settled = front.settled_checksum();
      if (settled)
        XChangeProperty(display, window, settled_atom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&settled), 1);
      else
        XDeleteProperty(display, window, settled_atom);
    }
    // Round trip: the picture is on the server when on_presented runs.
    XSync(display, False);
    if (shown && on_presented) on_presented();
  }

  void handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        if (event.xexpose.window == window && event.xexpose.count == 0) put_front();
        break;
      case ConfigureNotify: {
        const XConfigureEvent& c = event.xconfigure;
        if (c.window == parent) {
          XResizeWindow(display, window, std::max(c.width, 1), std::max(c.height, 1));
          XFlush(display);
        } else if (c.window == window) {
          bool changed;
          {
            std::lock_guard lock(mutex);
            changed = c.width != width || c.height != height;
            width = c.width;
            height = c.height;
          }
          if (changed) post_metrics();
        }
        break;
      }
      case ButtonPress:
      case ButtonRelease:
        // Buttons 4 to 7 are the wheel, which the UI does not use.
        if (event.xbutton.button >= 1 && event.xbutton.button <= 3) {
          post_pointer(event.type == ButtonPress ? PointerEvent::Kind::down : PointerEvent::Kind::up, event.xbutton.x,
                       event.xbutton.y, event.xbutton.button);
        }
        break;
      case MotionNotify:
        post_pointer(PointerEvent::Kind::move, event.xmotion.x, event.xmotion.y, 1);
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == window) window_gone = true;
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == wm_delete && on_close_request) on_close_request();
        break;
      default:
        break;
    }
  }

  void run() {
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake[0], POLLIN, 0}};
    while (!quitting) {
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
      }
      // Sleeps until the server or the UI thread has something: no polling.
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) {
        char buffer[64];
        while (read(wake[0], buffer, sizeof buffer) > 0) {
        }
        if (quitting) break;
        put_front();
      }
    }
  }
};

X11View::X11View(EventLoop& ui_loop, unsigned long parent, Size logical_size, float pixel_ratio,
                 const char* display_name)
    : impl_(std::make_unique<Impl>(ui_loop)) {
  Impl& d = *impl_;
  d.pixel_ratio = pixel_ratio > 0 ? pixel_ratio : 1;
  d.display = XOpenDisplay(display_name);
  if (!d.display) {
    std::fprintf(stderr, "X11View: cannot open display %s\n", display_name ? display_name : "(DISPLAY)");
    return;
  }
  int screen = DefaultScreen(d.display);
  Visual* visual = DefaultVisual(d.display, screen);
  if (DefaultDepth(d.display, screen) < 24 || visual->red_mask != 0xFF0000 || visual->blue_mask != 0xFF) {
    std::fprintf(stderr, "X11View: the display is not 24-bit RGB; colours will be wrong\n");
  }
  d.parent = parent;
  if (parent) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(d.display, parent, &attributes);
    d.width = attributes.width;
    d.height = attributes.height;
  } else {
    d.width = static_cast<int>(logical_size.width * d.pixel_ratio + 0.5f);
    d.height = static_cast<int>(logical_size.height * d.pixel_ratio + 0.5f);
  }
  d.width = std::max(d.width, 1);
  d.height = std::max(d.height, 1);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(d.display, screen);
  attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  d.window = XCreateWindow(d.display, parent ? parent : RootWindow(d.display, screen), 0, 0, d.width, d.height, 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  if (parent) {
    // Follow the host window's size.
    XSelectInput(d.display, parent, StructureNotifyMask);
  } else {
    d.wm_delete = XInternAtom(d.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d.display, d.window, &d.wm_delete, 1);
  }
  d.settled_atom = XInternAtom(d.display, kSettledFrameAtom, False);
  d.gc = XCreateGC(d.display, d.window, 0, nullptr);
  XMapWindow(d.display, d.window);
  XFlush(d.display);

  if (pipe(d.wake) != 0) {
    d.wake[0] = d.wake[1] = -1;
    return;
  }
  fcntl(d.wake[0], F_SETFL, O_NONBLOCK);
  d.post_metrics();
  d.thread = std::thread([&d] { d.run(); });
}

X11View::~X11View() {
  Impl& d = *impl_;
  // Queued input and metrics for this view are dropped from here on, and
  // no frame wakes the thread any more.
  d.frames.close();
  if (d.thread.joinable()) {
    d.quitting = true;
    d.wake_thread();
    d.thread.join();
  }
  if (d.wake[0] >= 0) {
    close(d.wake[0]);
    close(d.wake[1]);
  }
  if (d.display) {
    // The host may have destroyed its window, and ours with it, already;
    // destroying ours again would be an X error that ends the process.
    XSync(d.display, False);
    bool destroyed = d.window_gone;
    while (XPending(d.display)) {
      XEvent event;
      XNextEvent(d.display, &event);
      if (event.type == DestroyNotify && event.xdestroywindow.window == d.window) destroyed = true;
    }
    if (d.gc) XFreeGC(d.display, d.gc);
    if (d.window && !destroyed) XDestroyWindow(d.display, d.window);
    XCloseDisplay(d.display);
  }
}

bool X11View::valid() const { return impl_->display && impl_->window && impl_->thread.joinable(); }

unsigned long X11View::window() const { return impl_->window; }

void X11View::set_pixel_ratio(float pixel_ratio) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->pixel_ratio = pixel_ratio > 0 ? pixel_ratio : 1;
  }
  impl_->post_metrics();
}

void X11View::set_client(FrameClient* client) { impl_->frames.set_client(client); }

const WindowMetrics& X11View::metrics() const { return impl_->frames.metrics(); }

int X11View::frame_count() const { return impl_->frames.frame_count(); }

void X11View::set_on_presented(std::function<void()> callback) { impl_->on_presented = std::move(callback); }

void X11View::set_on_close_request(std::function<void()> callback) { impl_->on_close_request = std::move(callback); }

}  // namespace plovren
