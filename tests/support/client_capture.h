#pragma once
// What another process's window shows: its client area read back from the
// screen, as 0x00RRGGBB pixels.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "plovren/bitmap.h"

struct ClientPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool empty() const { return pixels.empty(); }
  bool operator==(const ClientPicture&) const = default;
  // Whether every pixel is `colour` (0x00RRGGBB).
  bool uniform(std::uint32_t colour) const;
  // The picture as opaque 0xFFRRGGBB pixels; empty when it is.
  plovren::Bitmap opaque() const;
  // plovren::settled_frame_checksum of the pixels.
  std::uint32_t checksum() const;
};

// Empty when the window has no client area or the screen cannot be read.
ClientPicture CaptureClientArea(HWND window);

// The checksum of the frame at rest that the engine's view in this window
// (or the window itself) publishes (plovren/settled_frame.h); 0 while an
// animation, a transition or a timed frame is pending, or before any frame.
std::uint32_t PublishedSettledFrame(HWND window);

// The window's client area once it shows the screen at rest: a capture whose
// checksum is the one the program published, and which `wanted` accepts
// (another state at rest, such as the start page, is looked past). Another
// process's window reports no repaint, so the published checksum and the
// screen are looked at every 10 ms until the deadline. `settled` is false
// when the deadline passed first; `picture` is then the last capture.
struct SettledCapture {
  bool settled = false;
  ClientPicture picture;
};
SettledCapture CaptureSettledClientArea(HWND window, std::chrono::milliseconds limit,
                                        const std::function<bool(const ClientPicture&)>& wanted);
