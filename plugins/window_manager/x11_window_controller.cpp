// The X11 side of the window manager, for the Linux host. It talks to the
// server over a connection of its own: window ids are global to the server,
// and the host's connection belongs to the host's event loop. Logical pixels
// are X pixels (the Linux host does not scale). Without a window manager the
// outer size is the window's own size; with one, the frame is the window
// manager's and is not counted.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "window_controller.h"

namespace plovren_plugins::window_manager {
namespace {

// Xlib reports protocol errors through one process-wide handler whose default
// ends the process. Around each of our requests a trap swaps in a handler that
// only records the error. Everything runs on the platform thread, which is
// also the thread of the host's X event loop, so the swap races with nothing.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    error_code() = 0;
    previous_ = XSetErrorHandler(&ErrorTrap::record);
  }
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Throws when any request since the trap was set failed.
  void check(const char* what) {
    XSync(display_, False);
    if (error_code() != 0) throw WindowError("x11-error", std::string(what) + " failed");
  }

 private:
  static int& error_code() {
    static int code = 0;
    return code;
  }
  static int record(Display*, XErrorEvent* event) {
    error_code() = event->error_code;
    return 0;
  }
  Display* display_;
  XErrorHandler previous_ = nullptr;
};

// _NET_WM_STATE client message actions.
constexpr long kRemove = 0;
constexpr long kAdd = 1;
// _MOTIF_WM_HINTS: the decorations field is valid; decorate fully or not at all.
constexpr unsigned long kMotifHintsDecorations = 1UL << 1;
constexpr unsigned long kMotifDecorateAll = 1;

int to_pixels(double logical) { return std::max(1, static_cast<int>(std::lround(logical))); }

class X11WindowController : public WindowController {
 public:
  explicit X11WindowController(PlovrenPluginRegistrarRef registrar) : registrar_(registrar) {}
  ~X11WindowController() override {
    if (display_) XCloseDisplay(display_);
  }

  void check_window() override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, w, &attributes)) throw WindowError("no-window", "the top-level window is gone");
  }

  void restore() override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    change_state(w, kRemove, atom("_NET_WM_STATE_FULLSCREEN"));
    change_state(w, kRemove, atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    // ICCCM: mapping an iconic window is how a client de-iconifies it.
    if (wm_state(w) == IconicState) XMapWindow(d, w);
    trap.check("leaving full screen");
  }

  void set_size(LogicalSize size) override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    XResizeWindow(d, w, static_cast<unsigned>(to_pixels(size.width)), static_cast<unsigned>(to_pixels(size.height)));
    trap.check("resizing");
  }

  void center() override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    XRectangle area = work_area();
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth);
    int outer_width = static_cast<int>(width + 2 * border), outer_height = static_cast<int>(height + 2 * border);
    XMoveWindow(d, w, area.x + (area.width - outer_width) / 2, area.y + (area.height - outer_height) / 2);
    trap.check("centring");
  }

  void set_minimum_size(LogicalSize size) override {
    update_size_hints([&](XSizeHints& hints) {
      hints.flags |= PMinSize;
      hints.min_width = to_pixels(size.width);
      hints.min_height = to_pixels(size.height);
    });
  }

  void set_maximum_size(LogicalSize size) override {
    update_size_hints([&](XSizeHints& hints) {
      hints.flags |= PMaxSize;
      hints.max_width = to_pixels(size.width);
      hints.max_height = to_pixels(size.height);
    });
  }

  void set_skip_taskbar(bool skip) override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    change_state(w, skip ? kAdd : kRemove, atom("_NET_WM_STATE_SKIP_TASKBAR"));
    trap.check("setting the taskbar state");
  }

  void set_title(const std::string& utf8) override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    Atom utf8_string = atom("UTF8_STRING");
    XChangeProperty(d, w, atom("_NET_WM_NAME"), utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    // WM_NAME for window managers without EWMH: STRING or COMPOUND_TEXT as
    // ICCCM asks, or UTF8_STRING when the locale cannot convert the text.
    char* text = const_cast<char*>(utf8.c_str());
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(d, &text, 1, XStdICCTextStyle, &property) == Success) {
      XSetWMName(d, w, &property);
      XFree(property.value);
    } else {
      XChangeProperty(d, w, XA_WM_NAME, utf8_string, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    }
    trap.check("setting the title");
  }

  void set_title_bar_style(TitleBarStyle style) override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    long hints[5] = {static_cast<long>(kMotifHintsDecorations), 0,
                     style == TitleBarStyle::normal ? static_cast<long>(kMotifDecorateAll) : 0, 0, 0};
    Atom motif = atom("_MOTIF_WM_HINTS");
    XChangeProperty(d, w, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    trap.check("setting the title bar");
  }

  void show() override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    XMapRaised(d, w);
    trap.check("showing");
  }

  void focus() override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    // With a window manager, activation is its business: ask it (source 1 =
    // an application). Without one, set the input focus directly, which X
    // allows only for a viewable window.
    send_to_root(w, atom("_NET_ACTIVE_WINDOW"), 1, CurrentTime, 0);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable)
      XSetInputFocus(d, w, RevertToParent, CurrentTime);
    trap.check("focusing");
  }

  LogicalBounds bounds() override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    Window root, child;
    int x, y, root_x = 0, root_y = 0;
    unsigned width, height, border, depth;
    XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(d, w, root, 0, 0, &root_x, &root_y, &child);
    trap.check("reading the bounds");
    return {static_cast<double>(root_x), static_cast<double>(root_y), static_cast<double>(width),
            static_cast<double>(height)};
  }

  bool is_resizable() override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(d, w, &hints, &supplied)) return true;
    bool fixed = (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
                 hints.min_height == hints.max_height;
    return !fixed;
  }

  bool is_visible() override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    XWindowAttributes attributes;
    return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
  }

  bool is_focused() override {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    Window focused = None;
    int revert = 0;
    XGetInputFocus(d, &focused, &revert);
    return focused == w;
  }

 private:
  Display* display() {
    if (!display_) display_ = XOpenDisplay(nullptr);
    if (!display_) throw WindowError("no-display", "cannot open the X display");
    return display_;
  }

  Window window() {
    auto w = static_cast<Window>(PlovrenRegistrarTopLevelWindow(registrar_));
    if (!w) throw WindowError("no-window", "the host has no top-level window");
    return w;
  }

  Atom atom(const char* name) { return XInternAtom(display_, name, False); }

  void send_to_root(Window w, Atom type, long a, long b, long c) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    event.xclient.data.l[3] = 1;  // source: an application
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }

  // EWMH: a mapped window asks the window manager to change its state; an
  // unmapped one edits its own _NET_WM_STATE, which the window manager reads
  // when the window is mapped.
  void change_state(Window w, long action, Atom first, Atom second = None) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, w, &attributes) && attributes.map_state != IsUnmapped) {
      send_to_root(w, atom("_NET_WM_STATE"), action, static_cast<long>(first), static_cast<long>(second));
      return;
    }
    Atom property = atom("_NET_WM_STATE");
    std::vector<Atom> states = read_atoms(w, property);
    for (Atom state : {first, second}) {
      if (state == None) continue;
      states.erase(std::remove(states.begin(), states.end(), state), states.end());
      if (action == kAdd) states.push_back(state);
    }
    XChangeProperty(display_, w, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
  }

  std::vector<Atom> read_atoms(Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    if (XGetWindowProperty(display_, w, property, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
      if (type == XA_ATOM && format == 32) {
        auto* values = reinterpret_cast<Atom*>(data);
        atoms.assign(values, values + count);
      }
      XFree(data);
    }
    return atoms;
  }

  long wm_state(Window w) {
    Atom property = atom("WM_STATE");
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long state = WithdrawnState;
    if (XGetWindowProperty(display_, w, property, 0, 2, False, property, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
      if (format == 32 && count >= 1) state = reinterpret_cast<long*>(data)[0];
      XFree(data);
    }
    return state;
  }

  // The first desktop's _NET_WORKAREA when a window manager publishes one
  // (it leaves out panels), else the whole default screen.
  XRectangle work_area() {
    Window root = DefaultRootWindow(display_);
    int screen = DefaultScreen(display_);
    XRectangle area{0, 0, static_cast<unsigned short>(DisplayWidth(display_, screen)),
                    static_cast<unsigned short>(DisplayHeight(display_, screen))};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, root, atom("_NET_WORKAREA"), 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
      if (format == 32 && count >= 4) {
        auto* values = reinterpret_cast<long*>(data);
        area = {static_cast<short>(values[0]), static_cast<short>(values[1]), static_cast<unsigned short>(values[2]),
                static_cast<unsigned short>(values[3])};
      }
      XFree(data);
    }
    return area;
  }

  template <class Change>
  void update_size_hints(Change change) {
    Display* d = display();
    Window w = window();
    ErrorTrap trap(d);
    // Read first, so that the other limit and the host's own hints stay.
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(d, w, &hints, &supplied)) hints = XSizeHints{};
    change(hints);
    XSetWMNormalHints(d, w, &hints);
    trap.check("setting the size limits");
  }

  PlovrenPluginRegistrarRef registrar_;
  Display* display_ = nullptr;
};

}  // namespace

std::unique_ptr<WindowController> make_window_controller(PlovrenPluginRegistrarRef registrar) {
  return std::make_unique<X11WindowController>(registrar);
}

}  // namespace plovren_plugins::window_manager
