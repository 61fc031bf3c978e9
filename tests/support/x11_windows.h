#pragma once
// Windows of other X clients as a test sees them: found by title, read back
// from the screen, and events awaited with a time limit.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "plovren/bitmap.h"

namespace x11_windows {

// The window's _NET_WM_NAME; empty when it has none.
std::string utf8Title(Display* display, Window window);

// A top-level window (a child of the root) with this title; None when there is none.
Window findTopLevel(Display* display, const std::string& title);

// What a viewable window shows, as opaque 0xFFRRGGBB pixels (a 24-bit
// TrueColor screen); an empty bitmap when it is not viewable.
plovren::Bitmap capture(Display* display, Window window);

// The checksum of the frame at rest that the engine's view in this window
// (or the window itself) publishes (plovren/settled_frame.h); 0 while an
// animation, a transition or a timed frame is pending, or before any frame.
std::uint32_t publishedSettledFrame(Display* display, Window window);

// The window's picture once it shows the screen at rest: a capture whose
// checksum is the one the program published, and which `wanted` accepts
// (another state at rest, such as the start page, is looked past). The
// property and the screen are read together every 10 ms until the deadline
// (the view publishes after its picture is on the server, so a match holds
// as soon as it is published). `settled` is
// false when the deadline passed first; `picture` is then the last capture.
struct SettledCapture {
  bool settled = false;
  plovren::Bitmap picture;
};
SettledCapture captureSettled(Display* display, Window window, std::chrono::milliseconds limit,
                              const std::function<bool(const plovren::Bitmap&)>& wanted);

// Both pictures have something in them and are the same.
bool samePicture(const plovren::Bitmap& a, const plovren::Bitmap& b);

// The next event of the given mask's types on the window, for at most `limit`.
bool nextEvent(Display* display, Window window, long mask, XEvent& event, std::chrono::milliseconds limit);

// The next event of exactly `type` on the window, for at most `limit`.
bool nextEventOfType(Display* display, Window window, int type, std::chrono::milliseconds limit);

}  // namespace x11_windows
