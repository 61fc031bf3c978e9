/*
 * Looks at windows of other clients through Xlib: it matches titles among the root's children,
 * copies pixels and waits for events up to a limit. captureSettled ties the parts together: it
 * reads a published checksum, captures the window, compares the two and reads the checksum again.
 * The caller supplies the Display connection, no state is kept between calls, and what Xlib
 * allocates for a reply is freed before the function returns.
 */
#include "x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdint>
#include <thread>

#include "plovren/settled_frame.h"

namespace x11_windows {

namespace {

// Waits until `check` finds the event or `limit` passes, sleeping in poll on
// the display's connection in between.
template <typename Check>
bool awaitEvent(Display* display, std::chrono::milliseconds limit, Check check) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Checked before sleeping, because Xlib may already have read the event into its own queue,
    // where poll on the socket would not see it.
    if (check()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The remaining time is cut to whole milliseconds, so with 0.6 ms left the count is 0 and the
    // wait ends.
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    // The result is not needed: after a timeout, a signal or an event for another window, the loop
    // checks again and works out the time left.
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

std::string utf8Title(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  // The length 256 counts 32-bit units, so at most 1024 bytes of the title are read. A window
  // without the property leaves data null.
  if (XGetWindowProperty(display, window, name, 0, 256, False, utf8, &type, &format, &count, &after, &data) !=
          Success ||
      !data)
    return {};
  std::string title(reinterpret_cast<char*>(data), count);
  XFree(data);
  return title;
}

Window findTopLevel(Display* display, const std::string& title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return None;
  // XQueryTree lists children from bottom to top, so among equal titles the lowest window in the
  // stack wins.
  for (unsigned int i = 0; i < count && found == None; ++i)
    if (utf8Title(display, children[i]) == title) found = children[i];
  if (children) XFree(children);
  return found;
}

plovren::Bitmap capture(Display* display, Window window) {
  XWindowAttributes attributes{};
  // XGetImage on an unmapped window raises a BadMatch error, which ends the process under Xlib's
  // default handler, hence the check first.
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return {};
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return {};
  plovren::Bitmap bitmap(attributes.width, attributes.height);
  // The mask drops bits above the 24 colour bits and the alpha is forced to opaque: 0x123456 is
  // stored as 0xFF123456.
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x)
      bitmap.row(y)[x] = 0xFF000000 | static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return bitmap;
}

namespace {

// Reads the property from this one window and gives 0 when it is missing or is not a single 32-bit
// CARDINAL.
std::uint32_t ownSettledFrame(Display* display, Window window, Atom atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::uint32_t value = 0;
  // Xlib hands out format 32 items as longs, which take 8 bytes on 64-bit Linux, so the value is
  // read as unsigned long and then narrowed.
  if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_CARDINAL && format == 32 && count == 1)
    value = static_cast<std::uint32_t>(*reinterpret_cast<const unsigned long*>(data));
  if (data) XFree(data);
  return value;
}

}  // namespace

std::uint32_t publishedSettledFrame(Display* display, Window window) {
  const Atom atom = XInternAtom(display, plovren::kSettledFrameAtom, False);
  std::uint32_t found = ownSettledFrame(display, window, atom);
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  // Only direct children are searched, and only when the window itself has no value; the first
  // nonzero one is taken.
  if (!found && XQueryTree(display, window, &root, &parent, &children, &count))
    for (unsigned int i = 0; i < count && !found; ++i) found = ownSettledFrame(display, children[i], atom);
  if (children) XFree(children);
  return found;
}

SettledCapture captureSettled(Display* display, Window window, std::chrono::milliseconds limit,
                              const std::function<bool(const plovren::Bitmap&)>& wanted) {
  SettledCapture result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The checksum before the picture: withdrawn in between, it cannot match.
    const std::uint32_t published = publishedSettledFrame(display, window);
    if (published) {
      result.picture = capture(display, window);
      const auto& pixels = result.picture.pixels();
      if (!pixels.empty() && plovren::settled_frame_checksum(pixels.data(), pixels.size()) == published &&
          wanted(result.picture) && publishedSettledFrame(display, window) == published) {
        // Still published after the capture: the screen did not leave its
        // rest while it was read.
        result.settled = true;
        return result;
      }
    }
    // The deadline is tested after an attempt, so even a limit of 0 gets one try.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // If no checksum was ever published, the loop took no picture; this one shows the caller what
  // was on the screen.
  if (result.picture.width() == 0) result.picture = capture(display, window);
  return result;
}

bool samePicture(const plovren::Bitmap& a, const plovren::Bitmap& b) {
  return a.width() > 0 && a.width() == b.width() && a.height() == b.height() && a.pixels() == b.pixels();
}

bool nextEvent(Display* display, Window window, long mask, XEvent& event, std::chrono::milliseconds limit) {
  // XCheckWindowEvent removes the match from the queue and leaves other events there. It cannot
  // deliver types without a mask, such as ClientMessage; nextEventOfType can.
  return awaitEvent(display, limit, [&] { return XCheckWindowEvent(display, window, mask, &event) == True; });
}

bool nextEventOfType(Display* display, Window window, int type, std::chrono::milliseconds limit) {
  XEvent event;
  return awaitEvent(display, limit, [&] { return XCheckTypedWindowEvent(display, window, type, &event) == True; });
}

}  // namespace x11_windows
