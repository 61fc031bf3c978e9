#pragma once
// Windows of other X clients as a test sees them: found by title, read back
// from the screen, and events awaited with a time limit.

#include <X11/Xlib.h>

#include <chrono>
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

// Both pictures have something in them and are the same.
bool samePicture(const plovren::Bitmap& a, const plovren::Bitmap& b);

// The next event of the given mask's types on the window, for at most `limit`.
bool nextEvent(Display* display, Window window, long mask, XEvent& event, std::chrono::milliseconds limit);

// The next event of exactly `type` on the window, for at most `limit`.
bool nextEventOfType(Display* display, Window window, int type, std::chrono::milliseconds limit);

}  // namespace x11_windows
